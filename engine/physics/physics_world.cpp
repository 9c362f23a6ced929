#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/rigidbody2d.h"

namespace pk {

namespace {

// One world per engine. The registry holds it weakly: the engine's fixed-step system and the
// components with bodies own it, so it goes when the engine has gone, and an engine made
// later at the same address gets a fresh one.
std::unordered_map<const Engine*, std::weak_ptr<PhysicsWorld>>& Registry() {
    static std::unordered_map<const Engine*, std::weak_ptr<PhysicsWorld>> registry;
    return registry;
}

}  // namespace

std::shared_ptr<PhysicsWorld> PhysicsWorld::For(Engine& engine) {
    if (auto world = Existing(engine)) return world;
    auto world = std::make_shared<PhysicsWorld>();
    Registry()[&engine] = world;
    // The system keeps the world alive as long as the engine; it runs after the FixedUpdate
    // hooks of each step, with the fixed step length.
    engine.AddSystem(Engine::SystemPhase::FixedStep,
                     [world, &engine] { world->Step(engine.time.fixedDeltaTime); });
    return world;
}

std::shared_ptr<PhysicsWorld> PhysicsWorld::Existing(const Engine& engine) {
    auto& registry = Registry();
    auto it = registry.find(&engine);
    if (it == registry.end()) return nullptr;
    if (auto world = it->second.lock()) return world;
    registry.erase(it);
    return nullptr;
}

PhysicsWorld::PhysicsWorld() : world_(std::make_unique<b2World>(b2Vec2(0, 0))) {
    world_->SetContinuousPhysics(false);
}

PhysicsWorld::~PhysicsWorld() = default;

int PhysicsWorld::bodyCount() const {
    return world_->GetBodyCount();
}

b2Body* PhysicsWorld::CreateBody(const b2BodyDef& def) {
    if (world_->IsLocked()) {
        log::Error("physics: a body cannot be made inside the physics step; refused");
        return nullptr;
    }
    return world_->CreateBody(&def);
}

void PhysicsWorld::DestroyBody(b2Body* body) {
    if (world_->IsLocked()) {
        log::Error("physics: a body cannot be destroyed inside the physics step; it goes after");
        body->GetUserData().pointer = 0;
        destroyAfterStep_.push_back(body);
        return;
    }
    world_->DestroyBody(body);
}

void PhysicsWorld::Register(Rigidbody2D* body) {
    rigidbodies_.Add(body);
}

void PhysicsWorld::Unregister(Rigidbody2D* body) {
    rigidbodies_.Remove(body);
}

void PhysicsWorld::Register(CircleCollider2D* collider) {
    colliders_.Add(collider);
    circleIndexStale_ = true;
}

void PhysicsWorld::Unregister(CircleCollider2D* collider) {
    colliders_.Remove(collider);
    circleIndexStale_ = true;
}

CircleIndex& PhysicsWorld::circleIndex() {
    if (!circleIndexStale_) return circleIndex_;
    circleIndex_.Clear();
    for (CircleCollider2D* collider : colliders_.items()) {
        if (!collider) continue;
        // The collider's copy of its shape: the same numbers, one pointer less to follow.
        Vec2 p = collider->shapeCenter_;
        b2Vec2 centre = b2Mul(collider->body_->GetTransform(), b2Vec2(p.x, p.y));
        circleIndex_.Add(
            {centre.x, centre.y, collider->shapeRadius_, collider, collider->gameObject()});
    }
    circleIndex_.Build();
    circleIndexStale_ = false;
    return circleIndex_;
}

void PhysicsWorld::SyncTransforms() {
    // Bodies first: a collider's shape is placed relative to its body.
    for (Rigidbody2D* body : rigidbodies_.items())
        if (body) body->SyncFromObject();
    for (CircleCollider2D* collider : colliders_.items())
        if (collider) collider->SyncFromObject();
    circleIndexStale_ = true;
}

void PhysicsWorld::Step(float dt) {
    if (dt <= 0) return;
    SyncTransforms();
    for (Rigidbody2D* body : rigidbodies_.items())
        if (body) body->BeginStep(dt);
    world_->Step(dt, kVelocityIterations, kPositionIterations);
    for (b2Body* body : destroyAfterStep_)
        world_->DestroyBody(body);
    destroyAfterStep_.clear();
    for (Rigidbody2D* body : rigidbodies_.items())
        if (body) body->EndStep();
    circleIndexStale_ = true;
    ++stepCount_;
}

}  // namespace pk

// Box2D times every phase of every step for its profile (b2World::GetProfile), reading the
// clock a dozen times per step: up to a seventh of a battle's time, and nothing reads the
// profile. These definitions take the place of the library's timer (its calls go through the
// dynamic symbol table, and in a static link the library's own timer is then never pulled in),
// so every profile figure reads 0. A test checks that, so a library built otherwise is noticed.
b2Timer::b2Timer() = default;

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const {
    return 0;
}
