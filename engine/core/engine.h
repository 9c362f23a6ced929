#pragma once
// The engine: owns every game object, runs the frame, and holds the clock, random source,
// preferences, input, tweens, timed calls, scenes and the main-thread queue.
//
// One drawn frame (Step) runs one engine frame ("tick"), or more when the time scale
// fast-forwards (see time.h). One tick, in this order:
//   1. input.BeginFrame; drain the main-thread queue (first tick of the drawn frame only)
//   2. Start of components that have not started
//   3. physics steps as the accumulated time asks: FixedUpdate hooks, then fixed systems
//   4. pre-update systems (the UI event system), Update hooks (Start first for newcomers)
//   5. timed calls that are due, then tweens
//   6. LateUpdate hooks, then late systems (UI layout)
//   7. scene loading and activation
//   8. destruction of everything destroyed this frame or whose delay has run out
// Drawing happens after Step and never changes state.
//
// Objects made outside a scene builder or template are born at once: AddComponent runs Awake
// and OnEnable immediately. Objects made by a builder or template are born together when it
// finishes, so every reference is wired before any hook runs. Thread: main only, except
// mainThread.Post.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"

namespace pk {

struct EngineConfig {
    uint64_t seed = 1;
    std::string prefsPath;  // empty: preferences in memory only
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this run (one at a time). Asserts that one exists.
    static Engine& Get();
    static Engine* TryGet();

    Time time;
    // What decides the game (waves, cards, rewards). Anything that only looks (a flicker, a
    // puff) draws from effectsRandom instead, so a battle's outcome never depends on its effects.
    Random random;
    Random effectsRandom;
    Prefs prefs;
    Input input;
    Tweens tweens;
    SceneManager scenes;
    MainThreadQueue mainThread;
    // Whether anything is drawn from this world. A run that draws nothing (the battle
    // simulator) turns it off, and the frame hooks of components that only make the picture
    // are skipped (see Component): such components then leave the per-hook lists, so a
    // frame does not even walk past them.
    bool drawn = true;

    // Runs one drawn frame with this much elapsed (unscaled) time, capped by
    // maximumDeltaTime: one tick, or ceil(timeScale) ticks when fast-forwarding.
    void Step(float unscaledDeltaTime);

    // Objects.
    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    // Copies a template: under parent (null: the scene root), keeping the template's local
    // transform.
    GameObject* Instantiate(const Template& t, GameObject* parent = nullptr);
    // Copies a template at a world position and rotation.
    GameObject* Instantiate(const Template& t, Vec2 position, float rotation,
                            GameObject* parent = nullptr);
    // Destroys at the end of this frame, or once `delay` seconds of engine time have passed.
    // Children go with their parent.
    void Destroy(GameObject* object, float delay = 0);
    void Destroy(Component* component);
    // Destroys now, hooks included. Asked while the object's own hooks (or a child's) are
    // running, it logs an error and destroys at the end of the frame instead.
    void DestroyImmediate(GameObject* object);
    void DontDestroyOnLoad(GameObject* object);

    // Lookup among live objects (active ones, unless said otherwise).
    GameObject* Find(const std::string& name) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c); t && !c->destroyPending() && Alive(c) &&
                                               (includeInactive || c->isActiveAndEnabled()))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c); t && !c->destroyPending() && Alive(c) &&
                                               (includeInactive || c->isActiveAndEnabled()))
                out.push_back(t);
        return out;
    }
    // Moves of watched objects so far (see GameObject::WatchMoves).
    uint64_t watchedMoves() const { return watchedMoves_; }
    // Root objects of the live world, in creation order (for drawing and tools).
    std::vector<GameObject*> RootObjects() const;
    int objectCount() const { return int(objects_.size() - deadKept_); }

    // Systems: engine-level steps of other layers (physics, UI, audio) at fixed points.
    enum class SystemPhase { FixedStep, PreUpdate, Late };
    int AddSystem(SystemPhase phase, std::function<void()> step);
    void RemoveSystem(int id);

    // Timed calls (see Component::Invoke).
    void Invoke(Component* owner, const std::string& name, float delay, float rate,
                std::function<void()> call);
    void CancelInvoke(const Component* owner, const std::string* name);
    bool IsInvoking(const Component* owner, const std::string& name) const;

  private:
    friend class GameObject;
    friend class Component;
    friend class SceneManager;

    static bool Alive(const Component* c) { return !c->gameObject()->destroyPending(); }
    static bool Runnable(const Component* c);
    // Whether c belongs in the per-hook lists now.
    bool Listable(const Component* c) const { return !c->onlyLooks_ || looksListed_; }
    void List(Component* c);
    void FollowDrawn();
    template <class Hook>
    void RunHook(int list, Hook hook);
    void Compact(bool freeAll = false);
    void PruneActive();
    void Unlist(Component* c);
    void SqueezeActive();
    void MarkDead(GameObject* object);
    void RunSystems(SystemPhase phase);
    GameObject* Copy(const Template& t, GameObject* parent, const Vec2* position, float rotation);
    void Register(GameObject* object);
    void OnComponentAttached(Component* c);
    void Birth(GameObject* root);
    void Awaken(GameObject* object);
    void SetHierarchyActive(GameObject* object, bool wasActive);
    // Runs one hook of c, counting it as running on c's object.
    template <class F>
    void CallHook(Component* c, F hook);
    static bool HooksRunningIn(const GameObject* object);
    void CallEnable(Component* c);
    void CallDisable(Component* c);
    void MarkDestroy(GameObject* object);
    void DestroyNow(GameObject* object);
    void FlushDestroyed();
    void RunStarts();
    void RunTimers();
    void Tick(float scaledDelta, bool firstOfFrame);
    void BeginConstruction();
    std::vector<GameObject*> EndConstruction();

    std::vector<std::unique_ptr<GameObject>> objects_;  // every object, born or not
    std::vector<Component*> components_;                // live components in creation order
    std::vector<Component*> unstarted_;                 // enabled, Start not yet run
    // Per frame hook, the components that override it and whose OnEnable ran, in the order
    // they were enabled. One disabled since leaves a hole (null) at the next pass, in constant
    // time; the holes are squeezed out once they are many.
    std::vector<Component*> active_[3];
    size_t activeHoles_[3] = {};
    // What `drawn` was when the lists were last made to follow it: while false, the
    // components that only look are in no per-hook list.
    bool looksListed_ = true;
    std::vector<Component*> disabled_;  // OnDisable ran since the last pruning
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    // Objects destroyed since the last compaction: there their handles end. The dead are
    // freed together once they are as many as the living, so a frame that destroys one object
    // among thousands does not walk them all.
    std::vector<GameObject*> newlyDead_;
    size_t deadKept_ = 0;
    struct DelayedDestroy {
        Ref<GameObject> object;
        double due;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::vector<GameObject*>> construction_;  // unborn roots per open builder
    struct System {
        int id;
        SystemPhase phase;
        std::function<void()> step;
    };
    std::vector<System> systems_;
    int nextSystemId_ = 1;
    std::vector<std::shared_ptr<TimedCall>> timerHeap_;  // min-heap on (due, order)
    uint64_t timerOrder_ = 0;
    double fixedAccumulator_ = 0;
    uint64_t watchedMoves_ = 0;
};

}  // namespace pk
