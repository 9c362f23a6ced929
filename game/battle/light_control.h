#pragma once
// Makes the light on its object flicker: a new intensity between 4 and 5 every frame.
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace pk {
class Light2D;
}

namespace pk::game {

class LightControl : public Component {
  public:
    static constexpr bool kOnlyLooks = true;
    static constexpr float kMinIntensity = 4;
    static constexpr float kMaxIntensity = 5;

    float nRand = 0;  // the last intensity drawn

  protected:
    void Awake() override;
    void Update() override;

  private:
    Ref<Light2D> light_;
};

}  // namespace pk::game
