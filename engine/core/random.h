#pragma once
// The run's random source: one seed per run, which tests and the simulator fix.
#include <cstdint>

namespace pk {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    // Uniform in [min, max] (both ends possible).
    float Range(float min, float max);
    // Uniform integer in [min, max); returns min when max <= min.
    int Range(int min, int max);
    // Uniform in [0, 1].
    float Value();
    uint64_t NextU64();

  private:
    uint64_t s_[4];
};

}  // namespace pk
