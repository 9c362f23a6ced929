#include "game/battle/hp_slider.h"

#include "engine/core/game_object.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"

namespace pk::game {

void HPSlider::Awake() {
    slider = GetComponent<Slider>();
    canvas = gameObject()->GetComponentInParent<Canvas>();
}

Vec2 HPSlider::BarScreenPosition(Vec2 unitWorldPosition, float canvasScale) {
    Camera* cam = Camera::main();
    Vec2 screen = cam ? cam->WorldToScreenPoint(unitWorldPosition) : unitWorldPosition;
    return screen + Vec2{0, kOffsetPixels * canvasScale};
}

void HPSlider::SetTranform(GameObject* target) {
    unit = target;
    SetSliderValue(1);
    gameObject()->SetActive(true);
}

void HPSlider::SetSliderValue(float value) {
    // A bar made hidden has not been through its creation hook yet.
    if (!slider) slider = GetComponent<Slider>();
    if (slider) slider->SetValue(value);
}

void HPSlider::LateUpdate() {
    if (GameObject* u = unit.get(); u && !u->destroyPending())
        gameObject()->SetPosition(
            BarScreenPosition(u->position(), canvas ? canvas->scaleFactor() : 1));
}

}  // namespace pk::game
