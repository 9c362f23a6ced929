/*
 * Draws a fresh intensity from the effects random generator each frame, and stores it even without
 * a light.
 */
#include "game/battle/light_control.h"

#include "engine/core/engine.h"
#include "engine/scene/light2d.h"

namespace pk::game {

void LightControl::Update() {
    nRand = engine().effectsRandom.Range(kMinIntensity, kMaxIntensity);
    if (auto* light = GetComponent<Light2D>()) light->intensity = nRand;
}

}  // namespace pk::game
