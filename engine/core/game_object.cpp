#include "engine/core/game_object.h"

#include <algorithm>
#include <cassert>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace pk {

GameObject::GameObject(Engine* engine, std::string n) : name(std::move(n)), engine_(engine) {}

GameObject::~GameObject() = default;

void GameObject::RefreshActive() {
    bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (GameObject* c : children())
        c->RefreshActive();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    RefreshActive();
    if (born_ && !dead_) engine_->SetHierarchyActive(this, was);
}

void GameObject::SetPosition(Vec2 world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
    if (watched_) ++engine_->watchedMoves_;
}

void GameObject::SetRotation(float worldDegrees) {
    localRotation = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
}

// Undoes TransformPoint from the root down, each level in reverse order: offset, rotation, scale.
// With position (10, 0), rotation 90 and scale (2, 2), local (1, 0) maps to (10, 2); back again it
// gives (0, 2), (2, 0), (1, 0). An axis with zero scale has no inverse and yields 0.
Vec2 GameObject::InverseTransformPoint(Vec2 world) const {
    Vec2 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = Rotate(p - localPosition, -localRotation);
    return {localScale.x != 0 ? p.x / localScale.x : 0, localScale.y != 0 ? p.y / localScale.y : 0};
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // A loop in the tree would hang every walk of it.
    if (parent == this || (parent && parent->IsChildOf(this))) {
        log::Error("SetParent: \"" + parent->name + "\" is \"" + name + "\" or below it; refused");
        return;
    }
    Vec2 pos = position();
    float rot = rotation();
    Vec2 scale = lossyScale();
    bool was = activeInHierarchy();
    if (parent_) parent_->children_.Remove(this);
    parent_ = parent;
    if (parent_) parent_->children_.Add(this);
    RefreshActive();
    if (worldPositionStays) {
        Vec2 ps = parent_ ? parent_->lossyScale() : Vec2{1, 1};
        localScale = {ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y};
        SetRotation(rot);
        SetPosition(pos);
    } else if (watched_) {
        ++engine_->watchedMoves_;
    }
    if (born_ && !dead_ && was != activeInHierarchy()) engine_->SetHierarchyActive(this, was);
}

GameObject* GameObject::FindChild(const std::string& childName) const {
    for (GameObject* c : children())
        if (c->name == childName) return c;
    return nullptr;
}

int GameObject::siblingIndex() const {
    if (!parent_) return 0;
    parent_->children();  // squeezed, so the slot is the place
    return listSlot_;
}

void GameObject::SetAsLastSibling() {
    if (!parent_) return;
    parent_->children_.Remove(this);
    parent_->children_.Add(this);
}

void GameObject::SetAsFirstSibling() {
    if (!parent_) return;
    parent_->children_.Remove(this);
    parent_->children_.AddFirst(this);
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // The owner is set before the engine hears of the component, because its hooks may run inside
    // that call and need their object.
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    engine_->OnComponentAttached(c);
}

}  // namespace pk
