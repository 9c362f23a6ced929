#include "engine/physics/circle_collider2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"

namespace pk {

namespace {

// Circles slide past each other: friction between round units only makes crowds stick.
constexpr float kFriction = 0;
constexpr float kTolerance = 1e-5f;

// The tolerance is absolute up to magnitude 1 and relative beyond: at a = 1000 a difference of
// about 0.01 still counts as equal.
bool Near(float a, float b) {
    return std::fabs(a - b) <= kTolerance * std::max(1.0f, std::fabs(a));
}

struct Shape {
    float radius;
    Vec2 center;  // in the body's frame, which is the object's position and rotation
};

// Taking off position and rotation leaves the scale in. With scale 2, rotation 90 and offset (1,
// 0), the world difference (0, 2) turns back to (2, 0).
Shape ShapeOf(const CircleCollider2D& c) {
    const GameObject* o = c.gameObject();
    Shape s{std::max(0.0f, c.worldRadius()), {}};
    if (c.offset.x != 0 || c.offset.y != 0)
        s.center = Rotate(o->TransformPoint(c.offset) - o->position(), -o->rotation());
    return s;
}

}  // namespace

CircleCollider2D::~CircleCollider2D() {
    // The engine runs OnDisable first; this only covers a component freed without its hooks.
    Detach();
}

void CircleCollider2D::OnEnable() {
    wanted_ = true;
    Attach();
}

void CircleCollider2D::OnDisable() {
    wanted_ = false;
    Detach();
}

void CircleCollider2D::OnDestroy() {
    wanted_ = false;
    Detach();
}

Vec2 CircleCollider2D::worldCenter() const {
    return gameObject()->TransformPoint(offset);
}

float CircleCollider2D::worldRadius() const {
    Vec2 s = gameObject()->lossyScale();
    return radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

bool CircleCollider2D::OverlapPoint(Vec2 worldPoint) const {
    float r = worldRadius();
    // Uses the live transform, so it can differ from ray casts until the next sync. The rim counts
    // as inside.
    return (worldPoint - worldCenter()).SqrLength() <= r * r;
}

void CircleCollider2D::Attach() {
    if (!wanted_ || fixture_ || destroyPending() || !isActiveAndEnabled() ||
        gameObject()->destroyPending())
        return;
    world_ = PhysicsWorld::For(engine());
    GameObject* o = gameObject();
    Rigidbody2D* rigidbody = o->GetComponent<Rigidbody2D>();
    // A Rigidbody2D without a body, such as a disabled one, is passed over and the collider
    // becomes static.
    if (rigidbody && rigidbody->body_) {
        attachedTo_ = rigidbody;
        MakeFixture(rigidbody->body_);
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = {o->position().x, o->position().y};
        def.angle = o->rotation() * kDeg2Rad;
        ownBody_ = world_->CreateBody(def);
        if (!ownBody_) return;  // refused inside the physics step (logged)
        MakeFixture(ownBody_);
    }
    world_->Register(this);
}

void CircleCollider2D::Detach() {
    if (!world_) return;
    if (ownBody_) {
        world_->DestroyBody(ownBody_);  // takes the fixture with it
    } else if (fixture_ && attachedTo_ && attachedTo_->body_) {
        attachedTo_->body_->DestroyFixture(fixture_);
    }
    world_->Unregister(this);
    fixture_ = nullptr;
    body_ = nullptr;
    ownBody_ = nullptr;
    attachedTo_ = nullptr;
    world_.reset();
}

void CircleCollider2D::LoseBody() {
    world_->Unregister(this);
    fixture_ = nullptr;
    body_ = nullptr;
    attachedTo_ = nullptr;
    world_.reset();
}

void CircleCollider2D::MakeFixture(b2Body* body) {
    Shape s = ShapeOf(*this);
    b2CircleShape circle;
    circle.m_radius = s.radius;
    circle.m_p = {s.center.x, s.center.y};
    b2FixtureDef def;
    def.shape = &circle;
    def.density = std::max(0.0f, density);
    def.friction = kFriction;
    def.restitution = 0;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    fixture_ = body->CreateFixture(&def);
    body_ = body;
    looked_ = false;
    shapeRadius_ = s.radius;
    shapeCenter_ = s.center;
    shapeDensity_ = def.density;
}

void CircleCollider2D::SyncFromObject() {
    GameObject* o = gameObject();
    if (ownBody_) {
        Vec2 p = o->position();
        float angle = o->rotation() * kDeg2Rad;
        b2Vec2 bp = ownBody_->GetPosition();
        if (!Near(bp.x, p.x) || !Near(bp.y, p.y) || !Near(ownBody_->GetAngle(), angle))
            ownBody_->SetTransform({p.x, p.y}, angle);
    }
    // The shape is worked out from these alone while there is no offset: when they are what
    // they were at the last look, so is the answer (the shape was close enough, or was made
    // so), and the check is skipped.
    Vec2 scale = o->lossyScale();
    bool plain = offset.x == 0 && offset.y == 0;
    if (plain && looked_ && radius == lookedRadius_ && density == lookedDensity_ &&
        scale == lookedScale_)
        return;
    looked_ = plain;
    lookedRadius_ = radius;
    lookedDensity_ = density;
    lookedScale_ = scale;
    Shape s = ShapeOf(*this);
    float d = std::max(0.0f, density);
    if (Near(s.radius, shapeRadius_) && Near(s.center.x, shapeCenter_.x) &&
        Near(s.center.y, shapeCenter_.y) && d == shapeDensity_)
        return;
    // Reshape in place: keeps the fixture's contacts; the transform refresh moves its
    // broad-phase box, and the body's mass follows the new area.
    b2Body* body = body_;
    auto* circle = static_cast<b2CircleShape*>(fixture_->GetShape());
    circle->m_radius = s.radius;
    circle->m_p = {s.center.x, s.center.y};
    fixture_->SetDensity(d);
    body->ResetMassData();
    body->SetTransform(body->GetPosition(), body->GetAngle());
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
    shapeRadius_ = s.radius;
    shapeCenter_ = s.center;
    shapeDensity_ = d;
}

}  // namespace pk
