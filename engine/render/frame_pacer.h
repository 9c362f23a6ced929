#pragma once
// Paces the windowed loop to a frame rate without spinning: after a frame is shown it sleeps
// until the next frame is due, on a fixed schedule so that frame times do not drift. Where
// the renderer waits for the display's refresh (vsync) at a rate the target does not exceed,
// the present call itself paces the loop and the pacer does not sleep; if frames then come
// much faster than the refresh (a driver that reports vsync and does not wait), it falls
// back to sleeping. A frame that ran late starts the schedule afresh instead of being made
// up by a burst of frames. Thread: main only.
#include <chrono>
#include <functional>

namespace pk {

class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;
    // The clock and the sleep, replaceable for tests.
    struct Hooks {
        std::function<Clock::time_point()> now;
        std::function<void(Clock::time_point)> sleepUntil;
    };

    explicit FramePacer(Hooks hooks = {});

    // The renderer waits for a display refreshing this many times a second (0: unknown).
    void SetVsync(bool presentWaits, int refreshRate);
    // Called once after every shown frame; waits until the next frame at this rate is due
    // (rate <= 0: does not wait).
    void EndFrame(int rate);
    // Whether the present call is pacing the loop now.
    bool pacedByVsync() const { return vsync_ && refreshRate_ > 0; }

  private:
    Hooks hooks_;
    bool vsync_ = false;
    int refreshRate_ = 0;
    int fastFrames_ = 0;
    bool started_ = false;
    Clock::time_point next_, lastEnd_;
};

}  // namespace pk
