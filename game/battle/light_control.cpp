#include "game/battle/light_control.h"

#include "engine/core/engine.h"
#include "engine/scene/light2d.h"

namespace pk::game {

void LightControl::Awake() {
    light_ = GetComponent<Light2D>();
}

void LightControl::Update() {
    nRand = engine().effectsRandom.Range(kMinIntensity, kMaxIntensity);
    if (Light2D* light = light_.get()) light->intensity = nRand;
}

}  // namespace pk::game
