#pragma once
// The engine clock. During FixedUpdate and physics, deltaTime is the fixed step length.

namespace pk {

struct Time {
    float deltaTime = 0;          // scaled seconds of this frame (or of this physics step)
    float unscaledDeltaTime = 0;  // seconds of this frame before the time scale
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3;  // one frame never advances the clock by more
    float timeScale = 1;
    double time = 0;  // scaled seconds since the engine started
    double unscaledTime = 0;
    int frameCount = 0;
    int targetFrameRate = 60;  // the windowed loop paces itself to this; <= 0 means unpaced
    bool inFixedStep = false;
};

}  // namespace pk
