#pragma once
// A component is a piece of behaviour or data on a game object. The engine calls its hooks
// in this order:
//   Awake        once, when the object is first active in the hierarchy after it was made
//   OnEnable     each time it becomes active and enabled
//   Start        once, before its first FixedUpdate or Update
//   FixedUpdate  every physics step (Time::deltaTime is then the step length)
//   Update       every frame
//   LateUpdate   every frame, after all Updates, timed calls and tweens
//   OnDisable    each time it stops being active and enabled (also before destruction)
//   OnDestroy    once, when it is destroyed
// A component or object destroyed during a frame gets no further hooks but OnDisable and
// OnDestroy. All hooks run on the main thread. Override hooks as public or protected members:
// the engine looks at which per-frame hooks a class overrides and calls only those.
//
// A class that only makes the picture (a bar that follows, a flash, an animation) and never
// decides anything declares `static constexpr bool kOnlyLooks = true;`. Its per-frame hooks
// then run only while the engine's world is drawn (Engine::drawn); its other hooks always run.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/handle.h"

namespace pk {

class Engine;
class GameObject;
struct TimedCall;

class Component : public Object {
  public:
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool destroyPending() const { return destroyPending_; }

    template <class T>
    T* GetComponent() const;

    // Timed calls by name on the engine clock. They run whatever the game's own flags say and
    // end when this component is destroyed. A second Invoke of the same name adds another call.
    void Invoke(const std::string& name, float delay, std::function<void()> call);
    void InvokeRepeating(const std::string& name, float delay, float rate,
                         std::function<void()> call);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class Engine;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyPending_ = false;
    uint8_t frameHooks_ = 0xff;  // which of FixedUpdate, Update, LateUpdate the class overrides
    uint8_t listed_ = 0;         // which of the engine's per-hook lists hold it
    int hookSlot_[3] = {};       // where in each list it is listed
    bool onlyLooks_ = false;     // per-frame hooks only while the world is drawn
    std::vector<std::shared_ptr<TimedCall>> invokes_;  // this component's scheduled calls
};

enum FrameHook : uint8_t { kHookFixedUpdate = 1, kHookUpdate = 2, kHookLateUpdate = 4 };

namespace detail {
// Derives from T only to name its hooks: &Probe::Update has the type of the class that
// declares the Update found, which is Component itself when T does not override it.
template <class T>
struct HookProbe : T {
    using Base = void (Component::*)();
    static constexpr uint8_t Mask() {
        return (std::is_same_v<decltype(&HookProbe::FixedUpdate), Base> ? 0 : kHookFixedUpdate) |
               (std::is_same_v<decltype(&HookProbe::Update), Base> ? 0 : kHookUpdate) |
               (std::is_same_v<decltype(&HookProbe::LateUpdate), Base> ? 0 : kHookLateUpdate);
    }
};
}  // namespace detail

template <class T>
constexpr bool OnlyLooks() {
    if constexpr (requires { T::kOnlyLooks; })
        return T::kOnlyLooks;
    else
        return false;
}

template <class T>
constexpr uint8_t FrameHooksOf() {
    if constexpr (std::is_final_v<T>)
        return kHookFixedUpdate | kHookUpdate | kHookLateUpdate;
    else
        return detail::HookProbe<T>::Mask();
}

}  // namespace pk
