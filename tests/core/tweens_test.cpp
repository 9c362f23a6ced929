/*
 * Tests tweens, which move a value to a target through a getter and a setter, on an engine stepped
 * by hand. A tween is tied to the component passed to To and stops without its completion call
 * when that object is destroyed. The handle from To sets delay, ease and completion by chaining
 * and may outlive the tween.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace pk {
namespace {

struct Group : Component {
    float alpha = 0;
};

TEST(TweensTest, LinearWithDelayReachesTargetAndCompletes) {
    Engine engine;
    Group* g = engine.CreateObject("Loading UI")->AddComponent<Group>();
    bool done = false;
    engine.tweens
        .To(
            g, [g] { return g->alpha; }, [g](float v) { g->alpha = v; }, 1.0f, 1.2f)
        .SetDelay(0.5f)
        .SetEase(Ease::Linear)
        .OnComplete([&] { done = true; });
    for (int i = 0; i < 24; ++i)
        engine.Step(0.02f);  // 0.48 s: still waiting
    EXPECT_FLOAT_EQ(g->alpha, 0);
    // 24 + 31 steps make 1.1 s; less the 0.5 s delay, 0.6 s of the 1.2 s tween has run, so a
    // linear ease stands at 0.5.
    for (int i = 0; i < 31; ++i)
        engine.Step(0.02f);  // half-way
    EXPECT_NEAR(g->alpha, 0.5f, 0.02f);
    EXPECT_FALSE(done);
    // These steps reach 1.9 s, past the end at 0.5 + 1.2 = 1.7 s.
    for (int i = 0; i < 40; ++i)
        engine.Step(0.02f);
    EXPECT_FLOAT_EQ(g->alpha, 1);
    EXPECT_TRUE(done);
    EXPECT_EQ(engine.tweens.activeCount(), 0);
}

TEST(TweensTest, EndsSilentlyWithItsObject) {
    Engine engine;
    GameObject* o = engine.CreateObject("src");
    Group* g = o->AddComponent<Group>();
    float seen = 0;
    bool done = false;
    engine.tweens
        .To(
            g, [g] { return g->alpha; }, [&](float v) { seen = v; }, 1.0f, 1.0f)
        .OnComplete([&] { done = true; });
    engine.Step(0.1f);
    engine.Destroy(o);
    engine.Step(0.1f);
    // Read one step after Destroy, so the check holds whether or not the setter ran once more
    // during that step.
    float atDeath = seen;
    for (int i = 0; i < 20; ++i)
        engine.Step(0.1f);
    EXPECT_FLOAT_EQ(seen, atDeath);
    EXPECT_FALSE(done);
}

TEST(TweensTest, AHandleKeptPastTheEndDoesNothing) {
    Engine engine;
    Group* g = engine.CreateObject("Loading UI")->AddComponent<Group>();
    int completions = 0;
    TweenHandle kept = engine.tweens.To(
        g, [g] { return g->alpha; }, [g](float v) { g->alpha = v; }, 1.0f, 0.1f);
    kept.OnComplete([&] { ++completions; });
    EXPECT_TRUE(kept.active());
    for (int i = 0; i < 10; ++i)
        engine.Step(0.02f);
    ASSERT_EQ(completions, 1);
    EXPECT_EQ(engine.tweens.activeCount(), 0);
    // The tween's storage is gone; the handle is still safe to use and changes nothing.
    EXPECT_FALSE(kept.active());
    // Adding 10 tells a call of this late callback (11) from a repeat of the first one (2).
    kept.SetDelay(1).SetEase(Ease::OutBack).OnComplete([&] { completions += 10; });
    kept.Kill(true);
    engine.Step(0.02f);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(g->alpha, 1);
}

}  // namespace
}  // namespace pk
