#include "engine/physics/rigidbody2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/physics_world.h"

namespace pk {

namespace {

// Below this a transform difference is float noise (of the parent transforms), not a move by
// game code.
constexpr float kSyncTolerance = 1e-5f;

bool Near(float a, float b) {
    return std::fabs(a - b) <= kSyncTolerance * std::max(1.0f, std::fabs(a));
}

b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}

Vec2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

// The same angle within a tolerance, whatever the number of whole turns between them.
bool SameAngle(float aRadians, float bRadians) {
    float d = aRadians - bRadians;
    // The remainder of anything within half a turn is itself, exactly; it is only worked out
    // for the rare larger gap (each body asks every step).
    if (!(std::fabs(d) <= kPi)) d = std::remainder(d, 2 * kPi);
    return std::fabs(d) <= kSyncTolerance;
}

}  // namespace

Rigidbody2D::~Rigidbody2D() {
    // The engine runs OnDisable first; this only covers a component freed without its hooks.
    DestroyBody();
}

void Rigidbody2D::OnEnable() {
    CreateBody();
}

void Rigidbody2D::OnDisable() {
    DestroyBody();
    // Colliders that stay in the world become static (Attach skips those on their way out).
    for (CircleCollider2D* c : WantedColliders())
        c->Attach();
}

void Rigidbody2D::OnDestroy() {
    DestroyBody();
}

void Rigidbody2D::CreateBody() {
    if (body_) return;
    world_ = PhysicsWorld::For(engine());
    b2BodyDef def;
    def.type = frozen_ ? b2_staticBody : b2_dynamicBody;
    def.position = ToB2(gameObject()->position());
    def.angle = gameObject()->rotation() * kDeg2Rad;
    def.linearVelocity = ToB2(velocity_);
    def.angularVelocity = angularVelocity_ * kDeg2Rad;
    def.linearDamping = linearDamping_;
    def.angularDamping = angularDamping_;
    def.fixedRotation = freezeRotation_;
    def.gravityScale = 0;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = world_->CreateBody(def);
    if (!body_) {  // refused inside the physics step (logged)
        world_.reset();
        return;
    }
    world_->Register(this);
    // Colliders already in the world as static shapes move onto this body.
    for (CircleCollider2D* c : WantedColliders()) {
        c->Detach();
        c->Attach();
    }
}

std::vector<CircleCollider2D*> Rigidbody2D::WantedColliders() const {
    std::vector<CircleCollider2D*> out;
    for (auto& c : gameObject()->components())
        if (auto* collider = dynamic_cast<CircleCollider2D*>(c.get());
            collider && collider->wanted_)
            out.push_back(collider);
    return out;
}

void Rigidbody2D::DestroyBody() {
    if (!body_) return;
    b2Body* body = body_;
    velocity_ = FromB2(body->GetLinearVelocity());
    angularVelocity_ = body->GetAngularVelocity() * kRad2Deg;
    // Box2D destroys the fixtures with the body; their colliders must forget them first.
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        if (auto* collider = reinterpret_cast<CircleCollider2D*>(f->GetUserData().pointer))
            collider->LoseBody();
    world_->Unregister(this);
    world_->DestroyBody(body);
    body_ = nullptr;
    hasMove_ = movedThisStep_ = false;
    world_.reset();
}

Vec2 Rigidbody2D::position() const {
    return body_ ? FromB2(body_->GetPosition()) : gameObject()->position();
}

float Rigidbody2D::rotation() const {
    return body_ ? body_->GetAngle() * kRad2Deg : gameObject()->rotation();
}

void Rigidbody2D::MovePosition(Vec2 worldPosition) {
    if (!std::isfinite(worldPosition.x) || !std::isfinite(worldPosition.y)) return;
    moveTarget_ = worldPosition;
    hasMove_ = true;
}

Vec2 Rigidbody2D::velocity() const {
    return body_ ? FromB2(body_->GetLinearVelocity()) : velocity_;
}

void Rigidbody2D::SetVelocity(Vec2 velocity) {
    if (frozen_) return;
    velocity_ = velocity;
    if (body_) body_->SetLinearVelocity(ToB2(velocity));
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRad2Deg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (frozen_ || freezeRotation_) return;
    angularVelocity_ = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (freeze) angularVelocity_ = 0;
    if (body_) body_->SetFixedRotation(freeze);
}

void Rigidbody2D::SetFrozen(bool frozen) {
    if (frozen == frozen_) return;
    frozen_ = frozen;
    velocity_ = {};
    angularVelocity_ = 0;
    hasMove_ = false;
    if (!body_) return;
    // A static body cannot be pushed; the bodies touching it are pushed out instead. Switching
    // type also renews its contacts, so neighbours react in the next step.
    body_->SetType(frozen ? b2_staticBody : b2_dynamicBody);
    if (!frozen) {
        body_->SetLinearVelocity({0, 0});
        body_->SetAngularVelocity(0);
        body_->SetAwake(true);
    }
}

void Rigidbody2D::SetLinearDamping(float damping) {
    linearDamping_ = std::max(0.0f, damping);
    if (body_) body_->SetLinearDamping(linearDamping_);
}

void Rigidbody2D::SetAngularDamping(float damping) {
    angularDamping_ = std::max(0.0f, damping);
    if (body_) body_->SetAngularDamping(angularDamping_);
}

float Rigidbody2D::mass() const {
    return body_ ? body_->GetMass() : 0;
}

bool Rigidbody2D::IsAwake() const {
    return body_ && body_->IsAwake();
}

void Rigidbody2D::SyncFromObject() {
    Vec2 p = gameObject()->position();
    float angle = gameObject()->rotation() * kDeg2Rad;
    b2Vec2 bp = body_->GetPosition();
    if (!Near(bp.x, p.x) || !Near(bp.y, p.y) || !SameAngle(body_->GetAngle(), angle)) {
        body_->SetTransform(ToB2(p), angle);
        if (!frozen_) body_->SetAwake(true);
    }
}

void Rigidbody2D::BeginStep(float dt) {
    movedThisStep_ = false;
    if (!hasMove_) return;
    hasMove_ = false;
    if (frozen_) return;
    // Box2D damps the velocity by 1 / (1 + dt * damping) before it moves the body; undo that
    // so a free body lands exactly on the target.
    Vec2 delta = moveTarget_ - FromB2(body_->GetPosition());
    body_->SetLinearVelocity(ToB2(delta / dt * (1 + dt * linearDamping_)));
    body_->SetAwake(true);
    movedThisStep_ = true;
}

void Rigidbody2D::EndStep() {
    if (movedThisStep_) {
        body_->SetLinearVelocity({0, 0});
        movedThisStep_ = false;
    } else if (!body_->IsAwake() || frozen_) {
        return;  // it has not moved
    }
    GameObject* o = gameObject();
    o->SetPosition(FromB2(body_->GetPosition()));
    if (!freezeRotation_) o->SetRotation(body_->GetAngle() * kRad2Deg);
}

}  // namespace pk
