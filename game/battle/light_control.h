#pragma once
// Makes the light on its object flicker: a new intensity between 4 and 5 every frame.
#include "engine/core/component.h"

namespace pk::game {

class LightControl : public Component {
  public:
    static constexpr float kMinIntensity = 4;
    static constexpr float kMaxIntensity = 5;

    float nRand = 0;  // the last intensity drawn

  protected:
    void Update() override;
};

}  // namespace pk::game
