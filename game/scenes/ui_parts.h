#pragma once
// Plain building blocks of the game's screens: one rectangle, a picture, a label, a button,
// in the interface art and the inks every screen shares.
#include <string>

#include "engine/core/assets.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"

namespace pk {
class Button;
class Engine;
class GameObject;
class Image;
class Text;
}  // namespace pk

namespace pk::game {

inline const Color kInk = Color::Hex(0xf4f2ec);
// Small captions: light enough to read on the dark panels.
inline const Color kMuted = Color::Hex(0xcacbd8);
inline const Color kGoldInk = Color::Hex(0xf8e070);
inline const Color kManaInk = Color::Hex(0xa8dcf8);
inline const Color kNight = Color::Hex(0x2a2434);

// A rectangle anchored at one point of its parent.
GameObject* Rect(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pivot,
                 Vec2 position, Vec2 size);
// A rectangle covering its parent.
GameObject* Stretch(Engine& e, const std::string& name, GameObject* parent);
// The sprite (sliced when it is a nine-slice) or, without one, a plain fill.
Image* Picture(GameObject* o, const SpriteRef& sprite, Color fallback = Color::White(),
               bool raycast = false);
Image* Icon(Engine& e, const std::string& name, GameObject* parent, const SpriteRef& sprite,
            Vec2 anchor, Vec2 position, float size, Color fallback);
Text* Label(GameObject* o, const std::string& text, int fontSize, Color color,
            TextAnchor alignment = TextAnchor::MiddleCenter, bool bold = false);
Text* Label(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 position,
            Vec2 size, const std::string& text, int fontSize, Color color,
            TextAnchor alignment = TextAnchor::MiddleCenter, bool bold = false);
// A primary (blue) or secondary (slate) button face with its pressed and disabled looks.
Button* MakeButton(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pivot,
                   Vec2 position, Vec2 size, bool primary);

}  // namespace pk::game
