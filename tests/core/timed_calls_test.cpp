/*
 * Tests the calls a component schedules by name, once or repeating, with the engine's clock moved
 * by hand through fixed Step calls. A bare component carries the calls, and the callbacks count or
 * timestamp into locals of the test, so what fired and when is checked after the stepping loop.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"

namespace pk {
namespace {

struct Shooter : Component {};

TEST(TimedCallsTest, OnceAndRepeatingFireAtTheirTimes) {
    Engine engine;
    Shooter* s = engine.CreateObject("base")->AddComponent<Shooter>();
    std::vector<double> once, repeating;
    s->Invoke("Hit", 0.5f, [&] { once.push_back(engine.time.time); });
    s->InvokeRepeating("RangedAttack", 0.1f, 1.5f, [&] { repeating.push_back(engine.time.time); });
    EXPECT_TRUE(s->IsInvoking("Hit"));
    for (int i = 0; i < 300; ++i)
        engine.Step(0.02f);  // 6 s
    ASSERT_EQ(once.size(), 1u);
    // Calls run inside Step, so the time a callback sees can be off its due time by up to one 0.02
    // s step; the tolerance is just over that.
    EXPECT_NEAR(once[0], 0.5, 0.021);
    EXPECT_FALSE(s->IsInvoking("Hit"));
    // 0.1, 1.6, 3.1, 4.6 within 6 s.
    ASSERT_EQ(repeating.size(), 4u);
    EXPECT_NEAR(repeating[3], 4.6, 0.021);
    EXPECT_TRUE(s->IsInvoking("RangedAttack"));
}

TEST(TimedCallsTest, CancelByNameLeavesOthers) {
    Engine engine;
    Shooter* s = engine.CreateObject("u")->AddComponent<Shooter>();
    int a = 0, b = 0;
    s->Invoke("A", 0.1f, [&] { ++a; });
    s->Invoke("B", 0.1f, [&] { ++b; });
    // Both calls are due at the same moment, so a cancel that went by time or by component instead
    // of by name would show in b.
    s->CancelInvoke("A");
    EXPECT_FALSE(s->IsInvoking("A"));
    EXPECT_TRUE(s->IsInvoking("B"));
    for (int i = 0; i < 10; ++i)
        engine.Step(0.02f);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST(TimedCallsTest, RunRegardlessOfEnabledButEndWithObject) {
    Engine engine;
    GameObject* o = engine.CreateObject("u");
    Shooter* s = o->AddComponent<Shooter>();
    int calls = 0;
    s->InvokeRepeating("Tick", 0, 0.1f, [&] { ++calls; });
    s->SetEnabled(false);
    for (int i = 0; i < 5; ++i)
        engine.Step(0.1f);
    // Due at 0, 0.1, ... 0.5: six calls by the clock reaching 0.5.
    EXPECT_EQ(calls, 6);
    engine.Destroy(o);
    for (int i = 0; i < 5; ++i)
        engine.Step(0.1f);
    EXPECT_EQ(calls, 6);
}

TEST(TimedCallsTest, CallMayCancelItself) {
    Engine engine;
    Shooter* s = engine.CreateObject("u")->AddComponent<Shooter>();
    int calls = 0;
    s->InvokeRepeating("Tick", 0, 0.1f, [&] {
        // Cancels from inside the running callback; the 20 steps leave ample time for a fourth
        // call to show.
        if (++calls == 3) s->CancelInvoke("Tick");
    });
    for (int i = 0; i < 20; ++i)
        engine.Step(0.1f);
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace pk
