#pragma once
// A circle shape in the physics world. It belongs to the Rigidbody2D on the same object, or,
// without one, to a static body of its own that follows the object's transform.
//
// Its size follows the object's world scale: the world radius is radius times the larger of
// |lossyScale.x| and |lossyScale.y|, and the offset is scaled and rotated with the object.
// Its layer is its object's layer, read when it is queried, so a layer change counts at once.
// All layers collide with each other.
//
// While the component is disabled (or its object inactive) the shape is out of the world: no
// contacts and no ray hits. Changes of radius, offset and density reach the world at the next
// physics step (or PhysicsWorld::SyncTransforms), like transform changes.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

class b2Body;
class b2Fixture;

namespace pk {

class PhysicsWorld;
class Rigidbody2D;

class CircleCollider2D : public Component {
  public:
    float radius = 0.5f;  // object units, before scale
    Vec2 offset;          // centre in the object's local space
    float density = 1;    // mass per square world unit, for the body's mass

    CircleCollider2D() = default;
    // AddComponent<CircleCollider2D>(radius) sizes it before it enters the world.
    explicit CircleCollider2D(float radius_, Vec2 offset_ = {})
        : radius(radius_), offset(offset_) {}
    ~CircleCollider2D() override;

    // The circle as the object's current transform places it.
    Vec2 worldCenter() const;
    float worldRadius() const;
    bool OverlapPoint(Vec2 worldPoint) const;

    // The body it belongs to, or null when it is static or out of the world.
    Rigidbody2D* attachedRigidbody() const { return attachedTo_; }
    bool inWorld() const { return fixture_ != nullptr; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class PhysicsWorld;
    template <class>
    friend class HoledList;
    int listSlot_ = -1;  // in the world's list, while registered
    friend class Rigidbody2D;

    // Puts the shape on the object's body (or an own static body) if it is enabled.
    void Attach();
    void Detach();
    // Called by a body that is being destroyed: its fixtures go with it.
    void LoseBody();
    // Step phase, called by the world: follow the object and pick up field changes.
    void SyncFromObject();
    void MakeFixture(b2Body* body);

    std::shared_ptr<PhysicsWorld> world_;
    b2Fixture* fixture_ = nullptr;
    // The fixture's body and shape as last set, kept here so that the world's per-step loops
    // read them without going through the fixture and its shape.
    b2Body* body_ = nullptr;
    b2Body* ownBody_ = nullptr;  // static body when there is no Rigidbody2D
    Rigidbody2D* attachedTo_ = nullptr;
    bool wanted_ = false;    // between OnEnable and OnDisable
    float shapeRadius_ = 0;  // the shape's radius and centre in the body's frame
    Vec2 shapeCenter_;
    float shapeDensity_ = 0;
    // The fields and the object's scale at the last sync, while they alone decide the shape.
    bool looked_ = false;
    float lookedRadius_ = 0, lookedDensity_ = 0;
    Vec2 lookedScale_;
};

}  // namespace pk
