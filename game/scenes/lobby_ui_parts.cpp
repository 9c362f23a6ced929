#include "game/scenes/lobby_ui_parts.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/modal_panel.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/art.h"
#include "game/scenes/lobby_layout.h"

namespace pk::game::lobby_ui {
namespace {

// Empty until SetClickSound fills it, so test it before calling: an empty std::function throws
// when called.
std::function<void(int)>& ClickSound() {
    static std::function<void(int)> play;
    return play;
}

}  // namespace

void SetClickSound(std::function<void(int)> play) {
    ClickSound() = std::move(play);
}

Place At(Vec2 anchor, Vec2 position, Vec2 size) {
    return {anchor, anchor, anchor, position, size};
}

Place At(Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    return {anchor, anchor, pivot, position, size};
}

Place TopRow(float top, float height, float margin) {
    // sizeDelta is added to the anchored width, so a margin of 30 gives -60, 30 off each side. The
    // offset is negative because y grows upwards.
    return {{0, 1}, {1, 1}, {0.5f, 1}, {0, -top}, {-2 * margin, height}};
}

Place Fill(float left, float bottom, float right, float top) {
    // The centre moves by half the difference of opposite insets and the size shrinks by their
    // sum. Fill(34, 0, 2, 0) gives x 16 and width -36, which puts the left edge 34 in and the
    // right edge 2 in.
    return {{0, 0},
            {1, 1},
            {0.5f, 0.5f},
            {(left - right) / 2, (bottom - top) / 2},
            {-(left + right), -(bottom + top)}};
}

GameObject* Box(Engine& e, const std::string& name, GameObject* parent, const Place& place) {
    GameObject* o = CreateUIObject(e, name, parent);
    auto* rt = o->GetComponent<RectTransform>();
    rt->anchorMin = place.anchorMin;
    rt->anchorMax = place.anchorMax;
    rt->pivot = place.pivot;
    rt->anchoredPosition = place.position;
    rt->sizeDelta = place.size;
    return o;
}

Image* Icon(Engine& e, const std::string& name, GameObject* parent, const SpriteRef& sprite,
            const Place& place) {
    Image* image = game::Picture(Box(e, name, parent, place), sprite, kMuted);
    image->preserveAspect = true;
    return image;
}

Text* Label(Engine& e, const std::string& name, GameObject* parent, const Place& place,
            const std::string& text, int fontSize, Color color, TextAnchor alignment, bool bold) {
    return game::Label(Box(e, name, parent, place), text, fontSize, color, alignment, bold);
}

Button* TintButton(Button* button, int sound, std::function<void()> onClick) {
    button->onClick.AddListener([sound, onClick = std::move(onClick)] {
        if (ClickSound()) ClickSound()(sound);
        if (onClick) onClick();
    });
    return button;
}

Button* TintButton(GameObject* o, Image* face, int sound, std::function<void()> onClick) {
    auto* button = o->AddComponent<Button>();
    button->targetGraphic = face;
    button->colors.pressedColor = Color{0.7f, 0.7f, 0.78f, 1};
    return TintButton(button, sound, std::move(onClick));
}

Button* MakeButton(Engine& e, const std::string& name, GameObject* parent, const Place& place,
                   bool primary, int sound, std::function<void()> onClick) {
    Button* button = game::MakeButton(e, name, parent, place.anchorMin, place.pivot, place.position,
                                      place.size, primary);
    // The shared builder takes a single anchor point, so both anchors are set again here;
    // otherwise a place that stretches between two anchors would lose its width.
    auto* rt = button->GetComponent<RectTransform>();
    rt->anchorMin = place.anchorMin;
    rt->anchorMax = place.anchorMax;
    return TintButton(button, sound, std::move(onClick));
}

GameObject* Overlay(Engine& e, const std::string& name, GameObject* canvas) {
    GameObject* o = Box(e, name, canvas, Fill());
    game::Picture(o, nullptr, kDim, true);
    o->AddComponent<ModalPanel>();
    o->SetActive(false);
    return o;
}

GameObject* DialogBox(Engine& e, GameObject* overlay, float maxWidth, float height, float margin) {
    GameObject* box = Box(e, "Box", overlay, At({0.5f, 0.5f}, {0, 0}, {maxWidth, height}));
    game::Picture(box, Art().panel, Color::Hex(0x464058), true);
    auto* fit = box->AddComponent<FitWidth>();
    fit->maxWidth = maxWidth;
    fit->margin = margin;
    return box;
}

}  // namespace pk::game::lobby_ui

namespace pk::game::lobby_ui {

Button* CloseButton(Engine& e, GameObject* box, GameObject* overlay) {
    // The listener holds a Ref and tests it at the press. The overlay is hidden, not destroyed, so
    // it can be opened again.
    Button* close = MakeButton(e, "Close Button", box, At({1, 1}, {1, 1}, {-24, -24}, {100, 100}),
                               false, kUiClick, [o = Ref<GameObject>(overlay)] {
                                   if (o) o->SetActive(false);
                               });
    Icon(e, "Icon", close->gameObject(), Art().iconClose, At({0.5f, 0.5f}, {0, 0}, {56, 56}));
    return close;
}

}  // namespace pk::game::lobby_ui
