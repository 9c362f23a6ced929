#pragma once
// A point light drawn as an additive glow centred on its object. The glow fades from its
// centre to nothing at radius; its strength at the centre grows with intensity (the battle's
// flickering torch sets 4 to 5) and saturates at kFullIntensity. Lights are drawn over every
// sprite and under the UI.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace pk {

class Light2D : public Component {
  public:
    static constexpr float kFullIntensity = 8;

    Color color = Color::Hex(0xffc35a);
    float radius = 3;  // world units
    float intensity = 1;

    // The glow's added brightness at the centre, 0..1.
    float centreStrength() const { return Clamp01(intensity / kFullIntensity) * color.a; }
};

}  // namespace pk
