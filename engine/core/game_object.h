#pragma once
// A game object: name, tag, layer, active flag, a 2D transform, a parent and children, and
// its components. Objects are made and destroyed only through the Engine, which owns them.
// World transforms compose parent then child: position = parent.position +
// Rotate(Scale(parent.lossyScale, localPosition), parent.rotation).
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/holed_list.h"
#include "engine/core/math.h"

namespace pk {

class GameObject : public Object {
  public:
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31, used by physics

    Engine& engine() const { return *engine_; }

    // Active flags.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool destroyPending() const { return destroyPending_; }

    // Transform. Rotation is in degrees about the depth axis, counter-clockwise.
    Vec2 localPosition;
    float localRotation = 0;
    Vec2 localScale{1, 1};
    Vec2 position() const {
        return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
    }
    void SetPosition(Vec2 world);
    // Watched objects count their moves: each SetPosition, or SetParent that moves it, counts
    // up the engine's watchedMoves(), so a cache of where they are (the battle's nearest-foe
    // grid) knows when to look again. A write to localPosition itself, or a parent's move, is
    // not counted.
    void WatchMoves() { watched_ = true; }
    float rotation() const { return parent_ ? parent_->rotation() + localRotation : localRotation; }
    void SetRotation(float worldDegrees);
    Vec2 lossyScale() const {
        return parent_ ? Scale(parent_->lossyScale(), localScale) : localScale;
    }
    Vec2 TransformPoint(Vec2 local) const {
        // Up the chain in a loop, each level as a call to the parent would place it: the game
        // asks for positions many thousand times a frame.
        for (const GameObject* o = this; o; o = o->parent_)
            local = Rotate(Scale(local, o->localScale), o->localRotation) + o->localPosition;
        return local;
    }
    Vec2 InverseTransformPoint(Vec2 world) const;

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const {
        if (children_.holed()) children_.Squeeze();
        return children_.items();
    }
    // With worldPositionStays the world position, rotation and scale are kept.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    GameObject* FindChild(const std::string& name) const;  // direct children only
    int siblingIndex() const;
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const GameObject* ancestor) const;

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* c = owned.get();
        c->frameHooks_ = FrameHooksOf<T>();
        c->onlyLooks_ = OnlyLooks<T>();
        Attach(std::move(owned));
        return c;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
        return out;
    }
    // This object first, then children depth-first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (GameObject* child : children())
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : GetComponents<T>())
            out.push_back(t);
        for (GameObject* child : children())
            child->GetComponentsInChildren<T>(out, includeInactive);
    }
    // This object first, then its parent, its parent's parent and so on.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class Engine;
    friend class Component;
    friend class SceneManager;
    explicit GameObject(Engine* engine, std::string name);
    void Attach(std::unique_ptr<Component> component);
    void RefreshActive();

    Engine* engine_;
    GameObject* parent_ = nullptr;
    // Children join at the end. One that leaves leaves a hole in constant time (a parent may
    // hold every enemy of a battle); the holes are squeezed out before the list is read.
    mutable HoledList<GameObject> children_;
    template <class>
    friend class HoledList;
    int listSlot_ = -1;  // where it is in its parent's children_
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // own flag and every ancestor's, kept up to date
    bool born_ = false;  // hooks run only once the object is born (after its builder finished)
    bool destroyPending_ = false;
    bool keepAcrossScenes_ = false;
    bool dead_ = false;     // hooks done; freed at the next compaction
    bool watched_ = false;  // moves counted (WatchMoves)
    int hooksRunning_ = 0;  // hooks of its components now on the stack
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace pk
