#pragma once
// A headless engine with helpers to place circle bodies; frames advance by exactly one
// physics step each.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"

namespace pk::testing {

class PhysicsTest : public ::testing::Test {
  protected:
    Engine engine;

    // A circle on a dynamic body (or static, without one) at a world position.
    GameObject* Circle(const std::string& name, Vec2 position, float radius = 0.5f, int layer = 0,
                       bool dynamic = true, GameObject* parent = nullptr) {
        GameObject* o = engine.CreateObject(name, parent);
        o->layer = layer;
        o->SetPosition(position);
        if (dynamic) o->AddComponent<Rigidbody2D>();
        o->AddComponent<CircleCollider2D>(radius);
        return o;
    }
    GameObject* StaticCircle(const std::string& name, Vec2 position, float radius = 0.5f,
                             int layer = 0) {
        return Circle(name, position, radius, layer, false);
    }

    // Frames of exactly one physics step each.
    void StepPhysics(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            engine.Step(engine.time.fixedDeltaTime);
    }

    std::vector<RaycastHit2D> Ray(Vec2 origin, Vec2 direction, float distance,
                                  uint32_t mask = Physics2D::kAllLayers) {
        return Physics2D::RaycastAll(engine, origin, direction, distance, mask);
    }
    // Names of the objects a ray meets, in the order reported.
    std::vector<std::string> RayNames(Vec2 origin, Vec2 direction, float distance,
                                      uint32_t mask = Physics2D::kAllLayers) {
        std::vector<std::string> names;
        for (const RaycastHit2D& h : Ray(origin, direction, distance, mask))
            names.push_back(h.gameObject->name);
        return names;
    }
    int BodyCount() {
        auto world = PhysicsWorld::Existing(engine);
        return world ? world->bodyCount() : 0;
    }
};

}  // namespace pk::testing
