/*
 * Places and fills a health bar on the canvas for a unit in the world. SetTranform must come
 * first: it stores the unit, measures the picture's height once and shows the bar, and from then
 * on LateUpdate repeats Follow. Follow turns the unit's position into a screen point and sets the
 * scale from the camera's view size.
 */
#include "game/battle/hp_slider.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/scene/camera.h"
#include "engine/scene/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"

namespace pk::game {
namespace {

// Pixels from the bottom of a sprite's region to its highest opaque pixel.
int OpaqueTop(const Sprite& sprite) {
    const PixelImage& image = *sprite.image;
    // Rows run from the top down, so the first opaque pixel decides: in a sprite 32 high with its
    // first opaque row at y = 5 the result is 27. A fully transparent sprite gives 0.
    for (int y = 0; y < sprite.height; ++y)
        for (int x = 0; x < sprite.width; ++x)
            if (image.Contains(sprite.x + x, sprite.y + y) &&
                image.at(sprite.x + x, sprite.y + y).a > 0)
                return sprite.height - y;
    return 0;
}

}  // namespace

void HPSlider::Awake() {
    slider = GetComponent<Slider>();
    canvas = gameObject()->GetComponentInParent<Canvas>();
}

Vec2 HPSlider::BarScreenPosition(Vec2 unitWorldPosition, float headHeight, float canvasScale) {
    Vec2 top = unitWorldPosition + Vec2{0, headHeight};
    Camera* cam = Camera::main();
    Vec2 screen = cam ? cam->WorldToScreenPoint(top) : top;
    return screen + Vec2{0, kGap * canvasScale};
}

float HPSlider::BarScale(float orthographicSize) {
    if (orthographicSize <= 0) return 1;
    // A view size of 20 gives 0.8, while 32 would give 0.5 and is held at 0.7.
    return std::clamp(kReferenceViewSize / orthographicSize, kSmallest, kLargest);
}

float HPSlider::HeadHeight(const GameObject& unit) {
    std::vector<SpriteRenderer*> pictures;
    unit.GetComponentsInChildren<SpriteRenderer>(pictures);
    float top = 0;
    for (const SpriteRenderer* r : pictures) {
        if (!r->sprite || !r->sprite->image) continue;
        const Sprite& s = *r->sprite;
        // The pivot is a share of the height, so a top of 27 in a sprite 32 high with pivot 0.5
        // and 16 pixels per unit lies 11 / 16 = 0.6875 units above it.
        float above = (OpaqueTop(s) - s.pivot.y * s.height) / s.pixelsPerUnit + r->offset.y;
        float scale = std::abs(r->gameObject()->lossyScale().y);
        // Starting from 0, pictures wholly below the unit's origin cannot pull the bar under it.
        top = std::max(top, r->gameObject()->position().y - unit.position().y + above * scale);
    }
    return top;
}

void HPSlider::SetTranform(GameObject* target) {
    unit = target;
    // Measured only here, so a later change of picture or scale does not move the bar.
    if (target) headHeight = HeadHeight(*target);
    SetSliderValue(1);
    gameObject()->SetActive(true);
    // Placed at once, so the bar does not wait for the next LateUpdate to reach its unit.
    Follow();
}

void HPSlider::SetSliderValue(float value) {
    // A bar made hidden has not been through its creation hook yet.
    if (!slider) slider = GetComponent<Slider>();
    if (slider) slider->SetValue(value);
}

void HPSlider::LateUpdate() {
    Follow();
}

void HPSlider::Follow() {
    GameObject* u = unit.get();
    // A unit about to be destroyed is no longer followed either.
    if (!u || u->destroyPending()) return;
    if (!canvas) canvas = gameObject()->GetComponentInParent<Canvas>();
    gameObject()->SetPosition(
        BarScreenPosition(u->position(), headHeight, canvas ? canvas->scaleFactor() : 1));
    Camera* cam = Camera::main();
    // With no camera the reference size is used, which gives a scale of 1.
    float s = BarScale(cam ? cam->orthographicSize : kReferenceViewSize);
    gameObject()->localScale = {s, s};
}

}  // namespace pk::game
