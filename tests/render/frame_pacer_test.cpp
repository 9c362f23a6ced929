// The windowed loop's pacing on a pretend clock: sleeps until each frame is due, never
// spins, drops lost time instead of bursting, and leaves the pacing to a present that waits
// for the display unless that present does not really wait.
#include "engine/render/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace pk {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

struct PretendTime {
    Clock::time_point now{};
    std::vector<Clock::time_point> sleeps;  // each wake-up time asked for
    int clockReads = 0;

    FramePacer Pacer() {
        return FramePacer({[this] {
                               ++clockReads;
                               return now;
                           },
                           [this](Clock::time_point until) {
                               sleeps.push_back(until);
                               if (until > now) now = until;
                           }});
    }
    // A frame's own work.
    void Work(microseconds d) { now += d; }
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

TEST(FramePacer, SleepsUntilEachFrameIsDueOnAFixedSchedule) {
    PretendTime t;
    FramePacer pacer = t.Pacer();
    Clock::time_point start = t.now;
    for (int frame = 0; frame < 60; ++frame) {
        t.Work(microseconds(frame % 2 ? 3000 : 9000));  // uneven frames
        pacer.EndFrame(60);
    }
    // One sleep per frame, never a busy wait; the schedule starts at the end of the first.
    EXPECT_EQ(t.sleeps.size(), 60u);
    EXPECT_LE(t.clockReads, 3 * 60) << "reading the clock in a loop is spinning";
    EXPECT_NEAR(Ms(t.now - start), 9 + 60 * 1000.0 / 60, 0.1) << "the schedule drifted";
}

TEST(FramePacer, ALateFrameStartsTheScheduleAfreshWithoutABurst) {
    PretendTime t;
    FramePacer pacer = t.Pacer();
    for (int frame = 0; frame < 5; ++frame) {
        t.Work(microseconds(2000));
        pacer.EndFrame(60);
    }
    t.Work(milliseconds(200));  // a stall: twelve frames' time
    pacer.EndFrame(60);
    Clock::time_point afterStall = t.now;
    t.sleeps.clear();
    for (int frame = 0; frame < 3; ++frame) {
        t.Work(microseconds(2000));
        pacer.EndFrame(60);
    }
    ASSERT_EQ(t.sleeps.size(), 3u) << "frames after a stall ran unpaced to catch up";
    EXPECT_NEAR(Ms(t.now - afterStall), 3 * 1000.0 / 60, 0.1);
}

TEST(FramePacer, UnpacedWhenNoRateIsSet) {
    PretendTime t;
    FramePacer pacer = t.Pacer();
    for (int frame = 0; frame < 10; ++frame) {
        t.Work(microseconds(1000));
        pacer.EndFrame(0);
    }
    EXPECT_TRUE(t.sleeps.empty());
}

TEST(FramePacer, AWaitingPresentPacesTheLoopAndOneThatDoesNotFallsBackToSleep) {
    struct Case {
        const char* what;
        microseconds frame;  // work plus present
        int rate;
        bool keepsVsync;
    } cases[] = {
        {"present waits for a 60 Hz display", microseconds(16667), 60, true},
        {"a lower rate than the display's is slept", microseconds(16667), 30, true},
        {"present returns at once", microseconds(1500), 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PretendTime t;
        FramePacer pacer = t.Pacer();
        pacer.SetVsync(true, 60);
        for (int frame = 0; frame < 120; ++frame) {
            t.Work(c.frame);
            pacer.EndFrame(c.rate);
        }
        EXPECT_EQ(pacer.pacedByVsync(), c.keepsVsync);
        // However it is paced, once settled the loop never runs faster than asked.
        Clock::time_point settled = t.now;
        for (int frame = 0; frame < 60; ++frame) {
            t.Work(c.frame);
            pacer.EndFrame(c.rate);
        }
        EXPECT_GE(Ms(t.now - settled), 60 * 1000.0 / c.rate - 0.5);
        if (c.rate == 60 && c.keepsVsync) {
            // Every frame took the display's refresh in its present: nothing to sleep.
            EXPECT_TRUE(t.sleeps.empty()) << "slept over vsync";
        }
    }
}

}  // namespace
}  // namespace pk
