#pragma once
// Cycles a SpriteRenderer or a UI Image on the same object through a list of frames on
// engine time: the magic bolt's flicker, the box's sparkles. With loop off it stops on the last
// frame. Optionally spins the object (degrees per second), for rays behind a reveal.
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace pk {
class Image;
class SpriteRenderer;
}  // namespace pk

namespace pk::game {

class SpriteLoop : public Component {
  public:
    static constexpr bool kOnlyLooks = true;
    std::vector<SpriteRef> frames;
    float frameTime = 0.1f;  // seconds per frame
    bool loop = true;
    float spin = 0;              // degrees per second, counter-clockwise
    float clock = 0;             // seconds since the start (set it to offset the phase)
    Ref<SpriteRenderer> target;  // found on this object when not set
    Ref<Image> image;            // likewise

    int frameIndex() const;

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    void Show();
};

}  // namespace pk::game
