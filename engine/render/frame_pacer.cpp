#include "engine/render/frame_pacer.h"

#include <thread>

#include "engine/core/log.h"

namespace pk {
namespace {

// This many frames in a row far shorter than the refresh: the present is not waiting.
constexpr int kFastFramesBeforeFallback = 10;

}  // namespace

FramePacer::FramePacer(Hooks hooks) : hooks_(std::move(hooks)) {
    if (!hooks_.now) hooks_.now = [] { return Clock::now(); };
    if (!hooks_.sleepUntil)
        hooks_.sleepUntil = [](Clock::time_point t) { std::this_thread::sleep_until(t); };
}

void FramePacer::SetVsync(bool presentWaits, int refreshRate) {
    vsync_ = presentWaits;
    refreshRate_ = refreshRate;
    fastFrames_ = 0;
}

void FramePacer::EndFrame(int rate) {
    Clock::time_point now = hooks_.now();
    bool first = !started_;
    started_ = true;
    Clock::time_point previous = lastEnd_;
    lastEnd_ = now;
    if (rate <= 0) return;
    if (pacedByVsync() && rate >= refreshRate_) {
        auto refresh = std::chrono::duration<double>(1.0 / refreshRate_);
        if (!first && now - previous < refresh / 2) {
            if (++fastFrames_ >= kFastFramesBeforeFallback) {
                vsync_ = false;
                log::Info("frames: the display does not hold them to its refresh; pacing by sleep");
            }
        } else {
            fastFrames_ = 0;
        }
        if (vsync_) {
            next_ = now;
            return;
        }
    }
    auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    if (first) next_ = now;
    next_ += period;
    // More than a frame behind: start the schedule from now rather than catch up.
    if (next_ + period < now) next_ = now;
    if (next_ > now) {
        hooks_.sleepUntil(next_);
        lastEnd_ = hooks_.now();
    }
}

}  // namespace pk
