#pragma once
// The lobby's builders over the shared screen parts: rectangles placed against their parent
// with any anchors, labels, and buttons that play a click sound. Units are canvas units (the
// canvas is 1920 high; its width follows the screen).
#include <functional>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/math.h"
#include "engine/ui/ui_behaviour.h"
#include "game/scenes/ui_parts.h"

namespace pk {
class Button;
class Engine;
class GameObject;
class Image;
class Text;
}  // namespace pk

namespace pk::game::lobby_ui {

inline constexpr Color kCrystalInk = Color::Hex(0x8ce8dc);
inline constexpr Color kDim = Color::Hex(0x0c0a12, 0.72f);

// Where a rectangle sits in its parent.
struct Place {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;
    Vec2 size;
};
// Anchored at one point of the parent (pivot the same point unless given).
Place At(Vec2 anchor, Vec2 position, Vec2 size);
Place At(Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size);
// Across the parent's width at its top, `height` high, `top` below its upper edge, with side
// margins.
Place TopRow(float top, float height, float margin = 0);
// Filling the parent less the given insets.
Place Fill(float left = 0, float bottom = 0, float right = 0, float top = 0);

GameObject* Box(Engine& e, const std::string& name, GameObject* parent, const Place& place);
Image* Icon(Engine& e, const std::string& name, GameObject* parent, const SpriteRef& sprite,
            const Place& place);
Text* Label(Engine& e, const std::string& name, GameObject* parent, const Place& place,
            const std::string& text, int fontSize, Color color = kInk,
            TextAnchor alignment = TextAnchor::MiddleCenter, bool bold = false);
// What plays a control's click sound (the lobby screen's UISoundButton); set by the builder.
void SetClickSound(std::function<void(int)> play);

// A button on a primary (green) or secondary (blue) face that swaps to its pressed face, plays
// the click sound `sound` and then runs onClick.
Button* MakeButton(Engine& e, const std::string& name, GameObject* parent, const Place& place,
                   bool primary, int sound, std::function<void()> onClick);
// A plain button over an existing picture (cells, tabs): a darker tint while pressed.
Button* TintButton(GameObject* o, Image* face, int sound, std::function<void()> onClick);
// Gives a button the click sound, then onClick.
Button* TintButton(Button* button, int sound, std::function<void()> onClick);

// A dimmed full-screen layer that blocks what lies under it, hidden until opened.
GameObject* Overlay(Engine& e, const std::string& name, GameObject* canvas);
// The close control in a dialog box's upper-right corner: it hides the overlay.
Button* CloseButton(Engine& e, GameObject* box, GameObject* overlay);
// A framed box in the middle of an overlay, at most maxWidth wide and `margin` from the sides.
GameObject* DialogBox(Engine& e, GameObject* overlay, float maxWidth, float height,
                      float margin = 40);

}  // namespace pk::game::lobby_ui
