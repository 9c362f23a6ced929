#pragma once
// The art gallery: every unit kind in every animation state, the keep on a patch of the
// field with a small skirmish, the projectiles, and the interface skin, on two pages sized
// for a 540 x 960 portrait screen. A tap, a click or any key turns the page; the pages also
// turn by themselves every kPageSeconds (page 1 at the start, page 2 from then on to the
// next turn).
namespace pk {
class Engine;
}

namespace pk::game {

inline constexpr const char* kGallerySceneName = "Gallery";
inline constexpr float kPageSeconds = 8;

// Builds the gallery's objects (a scene builder).
void BuildGallery(Engine& engine);
// Registers the gallery as the scene kGallerySceneName.
void RegisterGalleryScene(Engine& engine);

}  // namespace pk::game
