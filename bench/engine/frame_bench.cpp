// One headless frame of a crowded field: 1,000 objects with an every-frame hook and 1,000
// dynamic circle bodies walking into the middle of a small area, so they keep pushing each
// other. Runs the Google Benchmark cases (also the obstacle ray alone), then steps the same
// scene frame by frame and prints the median time per frame, beside the median of the same
// crowd's physics step on bare Box2D: what the frame would cost with no engine at all.
//
//   bench_engine_frame                                      everything
//   bench_engine_frame --benchmark_filter=none              only the median figures
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bare_circle.h"
#include "engine/core/engine.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"

namespace {

using namespace pk;

constexpr int kUpdaters = 1000;
constexpr int kBodies = 1000;
constexpr float kFrame = 1.0f / 60;
constexpr int kLayer = 11;

// A little per-frame work, like a unit's state check.
class Ticker : public Component {
  public:
    Vec2 target;
    float phase = 0;
    float score = 0;

  protected:
    void Update() override {
        phase += engine().time.deltaTime;
        score = Distance(gameObject()->position(), target) + std::sin(phase);
        if (score > 1000) target = {};
    }
};

// Walks towards the middle in the physics step. With rays on it also casts the two short
// obstacle rays a unit casts on its own layer.
class Walker : public Component {
  public:
    Rigidbody2D* body = nullptr;
    float speed = 1.5f;
    bool castRays = false;

  protected:
    void FixedUpdate() override {
        Vec2 p = body->position();
        Vec2 dir = (-p).Normalized();
        if (castRays) {
            uint32_t mask = Physics2D::LayerBit(kLayer);
            if (Physics2D::RaycastCount(engine(), p, dir, 1.5f, mask, 2) >= 2)
                dir = Rotate(dir, 75);
            if (Physics2D::RaycastCount(engine(), p, dir, 1.5f, mask, 2) > 1) return;
        }
        body->MovePosition(p + dir * speed * engine().time.deltaTime);
    }
};

struct Crowd {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::vector<GameObject*> bodies;

    explicit Crowd(bool castRays = false) {
        for (int i = 0; i < kUpdaters; ++i) {
            GameObject* o = engine->CreateObject("ticker");
            o->SetPosition({float(i % 40), float(i / 40)});
            o->AddComponent<Ticker>()->target = {20, 12};
        }
        // A 40 x 25 block of touching circles, centred on the origin.
        for (int i = 0; i < kBodies; ++i) {
            GameObject* o = engine->CreateObject("body");
            o->layer = kLayer;
            o->SetPosition({float(i % 40) - 19.5f, float(i / 40) - 12});
            auto* rb = o->AddComponent<Rigidbody2D>();
            rb->SetFreezeRotation(true);
            o->AddComponent<CircleCollider2D>(0.5f);
            auto* w = o->AddComponent<Walker>();
            w->body = rb;
            w->castRays = castRays;
            bodies.push_back(o);
        }
        // Let the block close in on the middle first, so every measured step is crowded.
        for (int i = 0; i < 120; ++i)
            engine->Step(kFrame);
    }
    int steps() const { return PhysicsWorld::Existing(*engine)->stepCount(); }
};

void BM_Frame(benchmark::State& state) {
    Crowd crowd;
    int before = crowd.steps();
    for (auto _ : state)
        crowd.engine->Step(kFrame);
    state.counters["physics_steps_per_frame"] =
        benchmark::Counter(double(crowd.steps() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

// Every frame 0.02 s long, so each one carries exactly one physics step.
void BM_FrameWithPhysicsStep(benchmark::State& state) {
    Crowd crowd;
    for (auto _ : state)
        crowd.engine->Step(crowd.engine->time.fixedDeltaTime);
}
BENCHMARK(BM_FrameWithPhysicsStep)->Unit(benchmark::kMillisecond);

// The same with the units' two obstacle rays per body and step.
void BM_FrameWithPhysicsStepAndRays(benchmark::State& state) {
    Crowd crowd(true);
    for (auto _ : state)
        crowd.engine->Step(crowd.engine->time.fixedDeltaTime);
}
BENCHMARK(BM_FrameWithPhysicsStepAndRays)->Unit(benchmark::kMillisecond);

// One obstacle ray from a body's centre towards the middle of the packed crowd, as a unit
// casts it (the world stands still here, so this is the query alone).
void BM_ObstacleRayInCrowd(benchmark::State& state) {
    Crowd crowd;
    std::vector<RaycastHit2D> hits;
    size_t i = 0;
    int found = 0;
    for (auto _ : state) {
        Vec2 p = crowd.bodies[i++ % crowd.bodies.size()]->position();
        found += Physics2D::RaycastAll(*crowd.engine, p, (-p).Normalized(), 1.5f,
                                       Physics2D::LayerBit(kLayer), hits);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hits_per_ray"] =
        benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ObstacleRayInCrowd);

// The same block walking into the middle, written straight on Box2D: the bodies, settings and
// one-step pushes Rigidbody2D and PhysicsWorld give it.
struct BareCrowd {
    b2World world{b2Vec2(0, 0)};
    std::vector<b2Body*> bodies;

    BareCrowd() {
        world.SetContinuousPhysics(false);
        for (int i = 0; i < kBodies; ++i) {
            bodies.push_back(bench::MakeBareCircle(
                world, {float(i % 40) - 19.5f, float(i / 40) - 12}, 0.5f, b2_dynamicBody));
        }
        for (int i = 0; i < 100; ++i)
            Step();
    }

    void Step() {
        constexpr float dt = 0.02f, speed = 1.5f, damping = 5;
        for (b2Body* body : bodies) {
            b2Vec2 p = body->GetPosition();
            b2Vec2 dir = -p;
            dir.Normalize();
            body->SetLinearVelocity((speed * (1 + dt * damping)) * dir);
        }
        world.Step(dt, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
        for (b2Body* body : bodies)
            body->SetLinearVelocity({0, 0});
    }
};

// The count a walking unit asks for: up to 2 colliders on the same ray.
void BM_ObstacleRayCountInCrowd(benchmark::State& state) {
    Crowd crowd;
    size_t i = 0;
    int found = 0;
    for (auto _ : state) {
        Vec2 p = crowd.bodies[i++ % crowd.bodies.size()]->position();
        found += Physics2D::RaycastCount(*crowd.engine, p, (-p).Normalized(), 1.5f,
                                         Physics2D::LayerBit(kLayer), 2);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["count_per_ray"] =
        benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ObstacleRayCountInCrowd);

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void PrintMedians(int frames) {
    Crowd crowd;
    std::vector<double> all, withStep;
    for (int i = 0; i < frames; ++i) {
        int before = crowd.steps();
        auto t0 = std::chrono::steady_clock::now();
        crowd.engine->Step(kFrame);
        auto t1 = std::chrono::steady_clock::now();
        double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        all.push_back(ms);
        if (crowd.steps() > before) withStep.push_back(ms);
    }
    std::printf(
        "median frame time: %.3f ms (%d frames of 1/60 s, %d objects with Update, %d "
        "dynamic circle bodies)\n",
        Median(all), frames, kUpdaters, kBodies);
    std::printf("median frame time with a physics step: %.3f ms (%zu of those frames)\n",
                Median(withStep), withStep.size());
    BareCrowd bare;
    std::vector<double> bareSteps;
    for (size_t i = 0; i < withStep.size(); ++i) {
        auto t0 = std::chrono::steady_clock::now();
        bare.Step();
        auto t1 = std::chrono::steady_clock::now();
        bareSteps.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::printf("median physics step of the same crowd on bare Box2D: %.3f ms\n",
                Median(bareSteps));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintMedians(600);
    return 0;
}
