#pragma once
// The 2D physics world of one engine: a Box2D world without gravity, made on first use and
// stepped once per physics step. It is installed as a fixed-step system, so every step runs
// after that step's FixedUpdate hooks:
//   1. sync: bodies follow their objects (the object's world position, rotation and scale are
//      the truth between steps), colliders pick up changes of radius, offset and density
//   2. pending MovePosition calls become one-step velocities
//   3. the Box2D step
//   4. every awake dynamic body writes its position (and rotation, unless frozen in rotation)
//      back to its object; moved bodies come to rest again
// Continuous collision is off: units and projectiles are small, slow circles that never cross
// a circle's width in one step, and the time-of-impact pass took a third of a crowded step.
// The Box2D world is locked only inside its Step. No game code runs there: the world has no
// contact listener and no other callbacks, and the sync and write-back run no hooks. Hooks
// that create or destroy bodies therefore always find the world unlocked.
//
// Bodies live in the world of the engine that owns their object; a scene change destroys the
// scene's objects and so their bodies. The world is shared by the components that own bodies
// and by the engine's system, so it outlives the last of them whatever order the engine tears
// down in. Thread: main only.
#include <memory>
#include <vector>

#include "engine/core/holed_list.h"
#include "engine/physics/circle_index.h"

class b2World;
class b2Body;
struct b2BodyDef;

namespace pk {

class Engine;
class Rigidbody2D;
class CircleCollider2D;

class PhysicsWorld {
  public:
    // Box2D solver iterations per step. Round bodies on a flat field have no stacks or joints
    // to hold up, so 6 velocity iterations keep crowds as firm as 8 at three quarters of the
    // cost (a packed crowd of 1,000 is the heavy case).
    static constexpr int kVelocityIterations = 6;
    static constexpr int kPositionIterations = 3;

    // The engine's world, made and installed on first use.
    static std::shared_ptr<PhysicsWorld> For(Engine& engine);
    // The engine's world, or null while nothing has used physics.
    static std::shared_ptr<PhysicsWorld> Existing(const Engine& engine);

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One physics step of dt seconds (the engine calls this with its fixed step).
    void Step(float dt);
    // Brings bodies and shapes up to date with their objects now, as a step would first do.
    void SyncTransforms();

    // Queries go through circleIndex(); bodies moved straight on box2d() reach them at the
    // next step or sync.
    b2World& box2d() { return *world_; }
    const b2World& box2d() const { return *world_; }
    int stepCount() const { return stepCount_; }
    int bodyCount() const;

    // Used by the components. Box2D cannot change its bodies inside its own step (a contact
    // callback, say): there CreateBody logs an error and refuses (null), and DestroyBody logs
    // an error and destroys the body once the step is over.
    b2Body* CreateBody(const b2BodyDef& def);
    void DestroyBody(b2Body* body);
    void Register(Rigidbody2D* body);
    void Unregister(Rigidbody2D* body);
    void Register(CircleCollider2D* collider);
    void Unregister(CircleCollider2D* collider);

    // Every circle where the last step, sync or change of shapes left it; remade on the first
    // query after one of those.
    CircleIndex& circleIndex();

  private:
    std::unique_ptr<b2World> world_;
    std::vector<b2Body*> destroyAfterStep_;
    // Bodies and colliders in the order they joined (the steps' loops skip the holes).
    HoledList<Rigidbody2D> rigidbodies_;
    HoledList<CircleCollider2D> colliders_;
    int stepCount_ = 0;
    CircleIndex circleIndex_;
    bool circleIndexStale_ = true;
};

}  // namespace pk
