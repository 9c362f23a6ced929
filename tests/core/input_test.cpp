/*
 * Checks per-frame touch and key state, work posted to the main thread, and the random generator.
 * Input events take effect at the next BeginFrame, which also moves phases on, so the tests
 * alternate events with BeginFrame and look at the state after it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/random.h"

namespace pk {
namespace {

TEST(InputTest, FingerPhasesAndMovementPerFrame) {
    Input in;
    in.PressFinger(0, {100, 200});
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    in.MoveFinger(0, {110, 190});
    in.MoveFinger(0, {120, 195});
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    // Both moves fold into one frame: (120, 195) minus (100, 200) is (20, -5).
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{20, -5}));
    EXPECT_EQ(in.GetTouch(0).pressPosition, (Vec2{100, 200}));
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{0, 0}));
    in.ReleaseFinger(0);
    in.BeginFrame();
    // A released finger is still listed for one frame as Ended and drops out in the next.
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    in.BeginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputTest, KeyDownOnlyInItsFrame) {
    Input in;
    in.PressKey(kKeyF12);
    in.BeginFrame();
    EXPECT_TRUE(in.GetKeyDown(kKeyF12));
    in.BeginFrame();
    EXPECT_FALSE(in.GetKeyDown(kKeyF12));
    EXPECT_TRUE(in.GetKey(kKeyF12));
    in.ReleaseKey(kKeyF12);
    in.BeginFrame();
    EXPECT_FALSE(in.GetKey(kKeyF12));
}

TEST(MainThreadQueueTest, ResultsFromWorkersRunOnTheMainThread) {
    Engine engine;
    std::atomic<int> posted{0};
    // A plain int is enough because the posted calls run inside Step on this thread, after the
    // workers have been joined.
    int ran = 0;
    std::thread::id mainId = std::this_thread::get_id();
    bool allOnMain = true;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                engine.mainThread.Post([&] {
                    ++ran;
                    allOnMain = allOnMain && std::this_thread::get_id() == mainId;
                });
                ++posted;
            }
        });
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(ran, 0);
    engine.Step(0.016f);
    EXPECT_EQ(ran, 400);
    EXPECT_TRUE(allOnMain);
}

TEST(RandomTest, RangesAndRepeatability) {
    Random a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        float f = a.Range(3.5f, 4.5f);
        EXPECT_GE(f, 3.5f);
        EXPECT_LE(f, 4.5f);
        EXPECT_EQ(f, b.Range(3.5f, 4.5f));
        // The integer range leaves out its upper bound, unlike the float range, where 4.5 is
        // accepted.
        int n = a.Range(0, 4);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 4);
        // The result is not needed; the draw keeps b level with a for the next comparison.
        b.Range(0, 4);
    }
    EXPECT_EQ(a.Range(5, 5), 5);
}

}  // namespace
}  // namespace pk
