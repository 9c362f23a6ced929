#pragma once
// The pictures lights are drawn with: a white radial falloff (alpha 1 at the centre, 0 at
// the rim) to be tinted while drawing, and for software drawing copies with the light's
// colour and strength already in their pixels, since SDL's software blitter adds an untinted
// texture much faster than a tinted one. Baked strengths step by 1/32, finer than the eye
// follows in a flicker. Thread: main only.
#include <cstdint>
#include <map>
#include <memory>

#include "engine/core/assets.h"
#include "engine/core/math.h"

namespace pk {

class Glows {
  public:
    Glows();

    const std::shared_ptr<const PixelImage>& falloff() const { return falloff_; }
    // The falloff in colour * strength (strength 0..1), to be added untinted.
    std::shared_ptr<const PixelImage> Baked(Color colour, float strength);

  private:
    std::shared_ptr<const PixelImage> falloff_;
    std::map<uint32_t, std::shared_ptr<const PixelImage>> baked_;
};

}  // namespace pk
