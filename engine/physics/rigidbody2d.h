#pragma once
// A dynamic 2D body. The circle colliders on the same object become its shapes (its mass
// comes from their density and area); without a Rigidbody2D a collider is static.
//
// The object's transform is the truth between physics steps: at the start of each step the
// body is placed where the object is, and after the step the body's new position is written
// back to the object. The body exists while the component is active and enabled; settings
// made before that are kept and applied when it is made.
//
// Defaults suit a top-down field: no gravity, linear damping 5 so a pushed body comes to
// rest within about half a second instead of sliding for ever, angular damping 5.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

class b2Body;

namespace pk {

class CircleCollider2D;
class PhysicsWorld;

class Rigidbody2D : public Component {
  public:
    Rigidbody2D() = default;
    ~Rigidbody2D() override;

    // The body's position and rotation in degrees (the object's while there is no body).
    Vec2 position() const;
    float rotation() const;

    // Moves the body to this world position during the next physics step. It is a move, not
    // a teleport: the body gets the velocity that carries it there in one step, so it pushes
    // the bodies it meets and stops against the ones it cannot push. After that step the
    // body is at rest again (the move's velocity, and any push it took during the step, is
    // dropped), which gives the kinematic feel units expect from walking. The last call
    // before a step wins. A frozen body ignores it. Box2D limits one step's travel to
    // 2 world units.
    void MovePosition(Vec2 worldPosition);
    bool hasPendingMove() const { return hasMove_; }

    Vec2 velocity() const;
    void SetVelocity(Vec2 velocity);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);

    // Frozen in rotation: contacts never turn the body (nor its object).
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    // Frozen entirely: the body neither moves nor rotates and no other body can push it (it
    // becomes a static body; the bodies around it are pushed out instead). Released, it is
    // dynamic again and at rest. Moving the object's transform still moves it.
    bool frozen() const { return frozen_; }
    void SetFrozen(bool frozen);

    float linearDamping() const { return linearDamping_; }
    void SetLinearDamping(float damping);
    float angularDamping() const { return angularDamping_; }
    void SetAngularDamping(float damping);

    // Mass from the colliders' density and area; 0 while frozen or without a body.
    float mass() const;
    bool IsAwake() const;
    bool hasBody() const { return body_ != nullptr; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;
    template <class>
    friend class HoledList;
    int listSlot_ = -1;  // in the world's list, while registered
    friend class CircleCollider2D;

    void CreateBody();
    void DestroyBody();
    // The circle colliders on this object between their OnEnable and OnDisable.
    std::vector<CircleCollider2D*> WantedColliders() const;
    // Step phases, called by the world.
    void SyncFromObject();
    void BeginStep(float dt);
    void EndStep();

    std::shared_ptr<PhysicsWorld> world_;
    b2Body* body_ = nullptr;
    Vec2 velocity_;  // kept while there is no body
    float angularVelocity_ = 0;
    float linearDamping_ = 5;
    float angularDamping_ = 5;
    bool freezeRotation_ = false;
    bool frozen_ = false;
    bool hasMove_ = false;
    bool movedThisStep_ = false;
    Vec2 moveTarget_;
};

}  // namespace pk
