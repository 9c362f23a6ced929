#pragma once
// The engine clock and its time scale.
//
// Scaled time (deltaTime, time) drives the game: Update's frame time, the physics step count
// and the timed calls. Unscaled time drives what must keep its pace whatever the game does:
// the camera, interface tweens and scrolling, floating messages, the loading screen, sound and
// the frame-rate aid.
//
// A time scale above 1 does not stretch a frame: the engine runs ceil(timeScale) whole engine
// frames ("ticks") per drawn frame, each as long as the scaled time divided among them. At 2×
// or 3× every tick is exactly as long as the drawn frame, so the game sees the same frame
// times, physics steps and timed calls as at 1× and a battle ends the same way. Only the
// first tick of a drawn frame takes new input and unscaled time; the others see
// unscaledDeltaTime 0. At scale 0 the game clock stands: no physics step, no timed call, and
// Update runs with deltaTime 0. During FixedUpdate and physics, deltaTime is the step length.

namespace pk {

struct Time {
    float deltaTime = 0;          // scaled seconds of this tick (or of this physics step)
    float unscaledDeltaTime = 0;  // seconds of this drawn frame before the time scale; 0 in
                                  // the extra ticks of a fast-forwarded frame
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3;  // one drawn frame never counts more unscaled time
    float timeScale = 1;                // 0 stops the game clock; 2 and 3 fast-forward
    double time = 0;                    // scaled seconds since the engine started
    double unscaledTime = 0;
    int frameCount = 0;        // drawn frames (Step calls), not ticks
    int frameTick = 0;         // index of the running tick within this drawn frame
    int targetFrameRate = 60;  // the windowed loop paces itself to this; <= 0 means unpaced
    bool inFixedStep = false;

    // Engine frames run per drawn frame at this scale.
    static int TicksFor(float timeScale);
};

inline int Time::TicksFor(float timeScale) {
    int ticks = 1;
    while (ticks < 16 && float(ticks) < timeScale - 1e-4f)
        ++ticks;
    return ticks;
}

}  // namespace pk
