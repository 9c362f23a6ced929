// The time scale: what follows it (frame time, physics steps, timed calls, delayed destroys)
// and what keeps the unscaled pace (tweens, unscaled time), and that fast-forwarding gives the
// game exactly the frames it would see at 1×.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"

namespace pk {
namespace {

constexpr float kFrame = 1.0f / 60;

// Counts what the engine hands a component.
struct Probe : Component {
    int fixedSteps = 0;
    int updates = 0;
    int keyDowns = 0;
    double scaledSum = 0;
    double unscaledSum = 0;
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override {
        ++updates;
        scaledSum += engine().time.deltaTime;
        unscaledSum += engine().time.unscaledDeltaTime;
        if (engine().input.GetKeyDown(kKeySpace)) ++keyDowns;
    }
};

struct ScaleCase {
    float scale;
    int ticksPerFrame;
};

class TimeScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TimeScaleTest, GameClockFollowsTheScaleAndTheUnscaledClockDoesNot) {
    const ScaleCase c = GetParam();
    Engine engine;
    Probe* probe = engine.CreateObject("probe")->AddComponent<Probe>();
    int shots = 0;
    probe->InvokeRepeating("Shot", 1.0f, 1.0f, [&] { ++shots; });
    GameObject* doomed = engine.CreateObject("doomed");
    engine.Destroy(doomed, 2.0f);
    Ref<GameObject> doomedRef(doomed);
    float alpha = 0;
    engine.tweens.To(
        probe, [&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 0.5f);

    engine.time.timeScale = c.scale;
    const int frames = 180;  // 3 s of wall time
    for (int i = 0; i < frames; ++i)
        engine.Step(kFrame);

    double wall = frames * double(kFrame);
    double scaled = wall * c.scale;
    EXPECT_NEAR(engine.time.unscaledTime, wall, 1e-4);
    EXPECT_NEAR(engine.time.time, scaled, 1e-4);
    EXPECT_EQ(engine.time.frameCount, frames);
    EXPECT_EQ(probe->updates, frames * c.ticksPerFrame);
    EXPECT_NEAR(probe->scaledSum, scaled, 1e-4);
    EXPECT_NEAR(probe->unscaledSum, wall, 1e-4);
    // Physics steps of 0.02 s of game time, however many per frame that takes.
    EXPECT_NEAR(probe->fixedSteps, scaled / 0.02, 1.0);
    // Timed calls at game times 1, 2, 3, ... up to the game time reached.
    EXPECT_EQ(shots, int(std::floor(scaled + 1e-6)));
    EXPECT_EQ(bool(doomedRef), scaled < 2.0 - 1e-6);
    // The interface tween keeps its half second of wall time, paused or fast.
    EXPECT_FLOAT_EQ(alpha, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Scales, TimeScaleTest,
                         ::testing::Values(ScaleCase{0, 1}, ScaleCase{0.5f, 1}, ScaleCase{1, 1},
                                           ScaleCase{2, 2}, ScaleCase{3, 3}, ScaleCase{2.5f, 3}));

TEST(TimeScaleTest, PausedClockResumesWhereItStood) {
    Engine engine;
    Probe* probe = engine.CreateObject("probe")->AddComponent<Probe>();
    int hits = 0;
    probe->Invoke("Hit", 0.5f, [&] { ++hits; });
    for (int i = 0; i < 15; ++i)
        engine.Step(kFrame);  // 0.25 s
    engine.time.timeScale = 0;
    double stood = engine.time.time;
    int steps = probe->fixedSteps;
    for (int i = 0; i < 600; ++i)
        engine.Step(kFrame);  // 10 s paused
    EXPECT_EQ(engine.time.time, stood);
    EXPECT_EQ(probe->fixedSteps, steps);
    EXPECT_EQ(hits, 0);
    EXPECT_TRUE(probe->IsInvoking("Hit"));
    engine.time.timeScale = 1;
    for (int i = 0; i < 16; ++i)
        engine.Step(kFrame);  // 0.267 s more: past 0.5 s of game time
    EXPECT_EQ(hits, 1);
}

TEST(TimeScaleTest, FastForwardSeesEachInputOnce) {
    Engine engine;
    Probe* probe = engine.CreateObject("probe")->AddComponent<Probe>();
    engine.time.timeScale = 3;
    engine.input.PressKey(kKeySpace);
    engine.Step(kFrame);
    engine.input.ReleaseKey(kKeySpace);
    engine.Step(kFrame);
    EXPECT_EQ(probe->updates, 6);
    EXPECT_EQ(probe->keyDowns, 1);
}

// A small game whose state hangs on the frame time, the physics steps, timed calls and its
// own random stream, as a battle's does.
struct Sim : Component {
    double clock = 0;
    double position = 0;
    double velocity = 1;
    int spawns = 0;
    float wait = 0.7f;
    std::vector<double> events;
    void Start() override {
        InvokeRepeating("Pulse", 0.3f, 0.45f, [this] { velocity = -velocity * 0.9 + spawns; });
    }
    void FixedUpdate() override { position += velocity * engine().time.deltaTime; }
    void Update() override {
        clock += engine().time.deltaTime;
        if (clock > wait) {
            clock = 0;
            ++spawns;
            wait = engine().random.Range(0.2f, 1.0f);
            events.push_back(position);
        }
    }
};

TEST(TimeScaleTest, FastForwardPlaysExactlyTheFramesOfOneTimesSpeed) {
    auto run = [](float scale, int frames) {
        Engine engine(EngineConfig{42, ""});
        Sim* sim = engine.CreateObject("sim")->AddComponent<Sim>();
        engine.time.timeScale = scale;
        for (int i = 0; i < frames; ++i)
            engine.Step(kFrame);
        return std::make_tuple(sim->events, sim->position, sim->spawns, engine.time.time);
    };
    auto once = run(1, 1800);
    for (float scale : {2.0f, 3.0f}) {
        auto fast = run(scale, int(1800 / scale));
        EXPECT_EQ(std::get<0>(fast), std::get<0>(once)) << scale;
        EXPECT_EQ(std::get<1>(fast), std::get<1>(once)) << scale;
        EXPECT_EQ(std::get<2>(fast), std::get<2>(once)) << scale;
        EXPECT_EQ(std::get<3>(fast), std::get<3>(once)) << scale;
    }
    EXPECT_GT(std::get<2>(once), 20);
}

}  // namespace
}  // namespace pk
