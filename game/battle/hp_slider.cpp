#include "game/battle/hp_slider.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/slider.h"

namespace pk::game {

void HPSlider::Awake() {
    slider = GetComponent<Slider>();
}

Vec2 HPSlider::BarScreenPosition(Vec2 unitWorldPosition) {
    Camera* cam = Camera::main();
    Vec2 screen = cam ? cam->WorldToScreenPoint(unitWorldPosition) : unitWorldPosition;
    return screen + Vec2{0, kOffsetPixels};
}

void HPSlider::SetTranform(GameObject* target) {
    unit = target;
    SetSliderValue(1);
    gameObject()->SetActive(true);
}

void HPSlider::SetSliderValue(float value) {
    if (slider) slider->SetValue(value);
}

void HPSlider::LateUpdate() {
    if (GameObject* u = unit.get(); u && !u->destroyPending())
        gameObject()->SetPosition(BarScreenPosition(u->position()));
}

}  // namespace pk::game
