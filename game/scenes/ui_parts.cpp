/*
 * Makes the interface objects the screens are composed of. Rect and Stretch create and place an
 * object, Picture and the first Label put a graphic on an existing one, and Icon, the second Label
 * and MakeButton combine the two steps. Nearly everything is returned to the caller for further
 * settings.
 */
#include "game/scenes/ui_parts.h"

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/art.h"

namespace pk::game {

// With both anchors at the same point the rectangle does not follow its parent's size, so
// sizeDelta is its actual size. The position runs from that anchor to the pivot: anchor and pivot
// {0.5, 0} with y 60 put the lower edge 60 above the parent's.
GameObject* Rect(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pivot,
                 Vec2 position, Vec2 size) {
    GameObject* o = CreateUIObject(e, name, parent);
    auto* rt = o->GetComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return o;
}

GameObject* Stretch(Engine& e, const std::string& name, GameObject* parent) {
    GameObject* o = CreateUIObject(e, name, parent);
    o->GetComponent<RectTransform>()->StretchToParent();
    return o;
}

Image* Picture(GameObject* o, const SpriteRef& sprite, Color fallback, bool raycast) {
    auto* image = o->AddComponent<Image>();
    image->sprite = sprite;
    // The fallback is not a tint: with a sprite the image is white, so the art keeps its own
    // colours.
    image->color = sprite ? Color::White() : fallback;
    image->raycastTarget = raycast;
    // The sprite is tested first because a null one is allowed here.
    if (sprite && sprite->IsNineSlice()) {
        image->type = Image::Type::Sliced;
        image->sliceScale = kUiSliceScale;
    }
    return image;
}

// The pivot is centred and the box is square; a sprite of another shape keeps its proportions
// inside it.
Image* Icon(Engine& e, const std::string& name, GameObject* parent, const SpriteRef& sprite,
            Vec2 anchor, Vec2 position, float size, Color fallback) {
    Image* image = Picture(Rect(e, name, parent, anchor, {0.5f, 0.5f}, position, {size, size}),
                           sprite, fallback);
    image->preserveAspect = true;
    return image;
}

Text* Label(GameObject* o, const std::string& text, int fontSize, Color color, TextAnchor alignment,
            bool bold) {
    auto* label = o->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = alignment;
    label->bold = bold;
    // Text stays on one line, so a long string can outgrow its rectangle instead of breaking.
    label->wrap = false;
    // Lets a press on a caption reach the button face behind it.
    label->raycastTarget = false;
    return label;
}

Text* Label(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 position,
            Vec2 size, const std::string& text, int fontSize, Color color, TextAnchor alignment,
            bool bold) {
    return Label(Rect(e, name, parent, anchor, {0.5f, 0.5f}, position, size), text, fontSize, color,
                 alignment, bold);
}

// Makes the face without a caption; callers add a Label as a child.
Button* MakeButton(Engine& e, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pivot,
                   Vec2 position, Vec2 size, bool primary) {
    const GameArt& art = Art();
    GameObject* o = Rect(e, name, parent, anchor, pivot, position, size);
    // The face takes pointer hits, which the button needs to be pressed at all.
    Image* face = Picture(o, primary ? art.buttonPrimary : art.buttonSecondary,
                          primary ? Color::Hex(0x2f5cc0) : Color::Hex(0x464058), true);
    auto* button = o->AddComponent<Button>();
    button->targetGraphic = face;
    // Sprites are swapped when both pressed looks are loaded, so primary and secondary buttons
    // react in the same manner; otherwise the button keeps its default transition.
    if (art.buttonPrimaryPressed && art.buttonSecondaryPressed) {
        button->transition = Selectable::Transition::SpriteSwap;
        button->spriteState.pressedSprite =
            primary ? art.buttonPrimaryPressed : art.buttonSecondaryPressed;
        button->spriteState.disabledSprite =
            primary ? art.buttonPrimaryDisabled : art.buttonSecondaryDisabled;
    }
    return button;
}

}  // namespace pk::game
