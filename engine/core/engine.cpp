#include "engine/core/engine.h"

#include <algorithm>
#include <cassert>
#include <queue>

#include "engine/core/log.h"

namespace pk {

// One scheduled call, shared by the timer heap and its owner's invokes_ list. Cancelling only sets
// the flag and drops it from the owner's list; the heap entry stays until it reaches the front and
// is skipped there.
struct TimedCall {
    Ref<Component> owner;
    std::string name;
    double due = 0;
    float rate = -1;  // < 0: once
    std::function<void()> call;
    uint64_t order = 0;
    bool cancelled = false;
};

namespace {

Engine* gCurrent = nullptr;

// Heap order: earliest due first, then the order of scheduling.
bool LaterThan(const std::shared_ptr<TimedCall>& a, const std::shared_ptr<TimedCall>& b) {
    // The standard heap keeps its greatest element in front, so comparing by later puts the
    // earliest call there.
    if (a->due != b->due) return a->due > b->due;
    return a->order > b->order;
}

// Takes a snapshot of the subtree, parents first, so that hooks run over the result may add, move
// or detach children without upsetting the walk.
void Collect(GameObject* root, std::vector<GameObject*>& out) {
    out.push_back(root);
    for (GameObject* c : root->children())
        Collect(c, out);
}

}  // namespace

Engine::Engine(EngineConfig config)
    : random(config.seed),
      effectsRandom(config.seed ^ 0x5eed0ffec75ull),
      prefs(std::move(config.prefsPath)),
      scenes(*this) {
    // The constructor fills the one global slot that Get and TryGet read, and the destructor
    // empties it.
    assert(!gCurrent && "only one Engine may exist at a time");
    gCurrent = this;
}

Engine::~Engine() {
    // Every object gets its disable and destroy hooks, kept ones included.
    for (GameObject* root : RootObjects())
        MarkDestroy(root);
    FlushDestroyed();
    Compact(true);
    objects_.clear();
    gCurrent = nullptr;
}

Engine& Engine::Get() {
    assert(gCurrent && "no Engine exists: construct one first");
    return *gCurrent;
}

Engine* Engine::TryGet() {
    return gCurrent;
}

// ---- objects ----

GameObject* Engine::CreateObject(const std::string& name, GameObject* parent) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(this, name)));
    GameObject* o = objects_.back().get();
    if (parent) {
        o->parent_ = parent;
        parent->children_.Add(o);
        o->RefreshActive();
    }
    if (construction_.empty()) {
        o->born_ = true;
    } else {
        construction_.back().push_back(o);
    }
    return o;
}

void Engine::BeginConstruction() {
    // Builders nest, so each gets its own list on a stack. Every BeginConstruction needs one
    // matching EndConstruction, which takes the top list and must not be called on an empty stack.
    construction_.emplace_back();
}

std::vector<GameObject*> Engine::EndConstruction() {
    std::vector<GameObject*> made = std::move(construction_.back());
    construction_.pop_back();
    return made;
}

GameObject* Engine::Instantiate(const Template& t, GameObject* parent) {
    return Copy(t, parent, nullptr, 0);
}

GameObject* Engine::Instantiate(const Template& t, Vec2 position, float rotation,
                                GameObject* parent) {
    return Copy(t, parent, &position, rotation);
}

GameObject* Engine::Copy(const Template& t, GameObject* parent, const Vec2* position,
                         float rotation) {
    assert(t.build && "Instantiate needs a template with a build function");
    BeginConstruction();
    GameObject* root = t.build(*this);
    std::vector<GameObject*> made = EndConstruction();
    assert(root && "a template's build must return the root it made");
    root->name = t.name + "(Clone)";
    if (parent) root->SetParent(parent, false);
    if (position) {
        // Placed before birth, so that Awake already sees the final transform.
        root->SetPosition(*position);
        root->SetRotation(rotation);
    }
    if (!construction_.empty()) {
        // Inside another builder: born together with it.
        auto& outer = construction_.back();
        outer.insert(outer.end(), made.begin(), made.end());
    } else {
        // All objects are registered before the first Awake runs, so an Awake can already find its
        // fellow objects by name or tag.
        for (GameObject* o : made)
            Register(o);
        Birth(root);
    }
    return root;
}

// Makes up for OnComponentAttached, which leaves the components of unborn objects out of
// components_. From here on, newly attached components go through that method in full.
void Engine::Register(GameObject* object) {
    object->born_ = true;
    for (auto& c : object->components_) {
        components_.push_back(c.get());
    }
}

void Engine::Birth(GameObject* root) {
    // Parents before children, components in the order they were added.
    std::vector<GameObject*> tree;
    Collect(root, tree);
    // Checked for each object in turn, because an earlier Awake may have deactivated or destroyed
    // a later one.
    for (GameObject* o : tree)
        if (!o->dead_ && o->activeInHierarchy()) Awaken(o);
}

// Counts running hooks on the object so that DestroyImmediate can refuse to act beneath them. It
// is a counter and not a flag because hooks nest: an Awake that enables a sibling runs that
// sibling's OnEnable inside it.
template <class F>
void Engine::CallHook(Component* c, F hook) {
    GameObject* o = c->gameObject_;
    ++o->hooksRunning_;
    hook();
    --o->hooksRunning_;
}

void Engine::OnComponentAttached(Component* c) {
    GameObject* o = c->gameObject_;
    if (!o->born_) return;  // registered when its builder finishes
    components_.push_back(c);
    if (!o->dead_ && o->activeInHierarchy()) {
        c->awoken_ = true;
        CallHook(c, [c] { c->Awake(); });
        // Tested again because Awake itself may have disabled or destroyed the component or
        // deactivated its object.
        if (c->enabled_ && !c->destroyPending_ && o->activeInHierarchy()) CallEnable(c);
    }
}

void Engine::Awaken(GameObject* object) {
    // Index loop: Awake may add components.
    for (size_t i = 0; i < object->components_.size(); ++i) {
        Component* c = object->components_[i].get();
        if (c->destroyPending_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            CallHook(c, [c] { c->Awake(); });
        }
        // A disabled component still gets its Awake above, only no OnEnable. Each component goes
        // through both before the next sibling's Awake. On reactivation awoken_ is already set, so
        // this is all that runs.
        if (c->enabled_ && !object->dead_ && object->activeInHierarchy()) CallEnable(c);
    }
}

// The caller passes the state from before its change; if the effective state is the same, for
// example under an inactive parent, no hooks run.
void Engine::SetHierarchyActive(GameObject* object, bool wasActive) {
    bool now = object->activeInHierarchy();
    if (now == wasActive) return;
    std::vector<GameObject*> tree;
    Collect(object, tree);
    for (GameObject* o : tree) {
        if (o->dead_) continue;
        // A child whose own flag is off stays inactive under an active parent and is passed over.
        if (now && o->activeInHierarchy()) {
            Awaken(o);
        } else if (!now) {
            for (size_t i = 0; i < o->components_.size(); ++i)
                CallDisable(o->components_[i].get());
        }
    }
}

void Engine::CallEnable(Component* c) {
    if (c->enabledCalled_) return;
    c->enabledCalled_ = true;
    if (!c->started_) unstarted_.push_back(c);
    if (drawn != looksListed_) FollowDrawn();
    if (Listable(c)) List(c);
    CallHook(c, [c] { c->OnEnable(); });
}

void Engine::List(Component* c) {
    for (int k = 0; k < 3; ++k) {
        uint8_t bit = uint8_t(1 << k);
        if ((c->frameHooks_ & bit) && !(c->listed_ & bit)) {
            c->listed_ |= bit;
            c->hookSlot_[k] = int(active_[k].size());
            active_[k].push_back(c);
        }
    }
}

void Engine::FollowDrawn() {
    // Holes only, no squeezing: this may run inside a hook pass, whose places must stay.
    looksListed_ = drawn;
    if (!drawn) {
        for (auto& list : active_)
            for (Component* c : list)
                if (c && c->onlyLooks_) Unlist(c);
        return;
    }
    // Drawn again: the looks enabled meanwhile join the lists, in creation order.
    for (Component* c : components_)
        if (c->onlyLooks_ && c->enabledCalled_ && !c->gameObject_->dead_) List(c);
}

void Engine::CallDisable(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    disabled_.push_back(c);
    CallHook(c, [c] { c->OnDisable(); });
}

void Engine::Destroy(GameObject* object, float delay) {
    if (!object || object->dead_) return;
    if (delay > 0) {
        // The delay runs on scaled game time. Until it is due the object is not marked, so its
        // hooks go on running.
        delayedDestroys_.push_back({Ref<GameObject>(object), time.time + delay});
        return;
    }
    MarkDestroy(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyPending_) return;
    // The mark stops further frame hooks and timed calls at once; the component itself is removed
    // in FlushDestroyed.
    component->destroyPending_ = true;
    componentDestroyQueue_.push_back(component);
}

void Engine::MarkDestroy(GameObject* object) {
    if (object->destroyPending_) return;
    std::vector<GameObject*> tree;
    Collect(object, tree);
    // The whole subtree is marked so that children stop running too, but only the top is queued,
    // since DestroyNow collects the subtree again.
    for (GameObject* o : tree)
        o->destroyPending_ = true;
    destroyQueue_.push_back(object);
}

void Engine::DestroyNow(GameObject* object) {
    if (object->dead_) return;
    std::vector<GameObject*> tree;
    Collect(object, tree);
    for (GameObject* o : tree) {
        o->destroyPending_ = true;
        if (o->born_)
            for (size_t i = 0; i < o->components_.size(); ++i)
                CallDisable(o->components_[i].get());
    }
    for (GameObject* o : tree) {
        if (o->born_)
            for (size_t i = 0; i < o->components_.size(); ++i)
                if (o->components_[i]->awoken_) o->components_[i]->OnDestroy();
        MarkDead(o);
    }
    if (object->parent_) {
        object->parent_->children_.Remove(object);
        object->parent_ = nullptr;
    }
}

void Engine::MarkDead(GameObject* object) {
    if (object->dead_) return;
    object->dead_ = true;
    newlyDead_.push_back(object);
}

bool Engine::HooksRunningIn(const GameObject* object) {
    if (object->hooksRunning_ > 0) return true;
    for (const GameObject* child : object->children())
        if (HooksRunningIn(child)) return true;
    return false;
}

void Engine::DestroyImmediate(GameObject* object) {
    if (!object || object->dead_) return;
    if (HooksRunningIn(object)) {
        // Freeing it now would pull the running hook's object from under it.
        log::Error("DestroyImmediate(\"" + object->name +
                   "\") refused inside its own hooks; it is destroyed at the end of the frame");
        Destroy(object);
        return;
    }
    DestroyNow(object);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    if (object->parent_) object->SetParent(nullptr, true);
    object->keepAcrossScenes_ = true;
}

void Engine::FlushDestroyed() {
    if (!delayedDestroys_.empty()) {
        for (auto& d : delayedDestroys_)
            if (d.due <= time.time + 1e-9)
                if (GameObject* o = d.object.get(); o && !o->dead_) MarkDestroy(o);
        std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) {
            GameObject* o = d.object.get();
            return !o || o->dead_ || o->destroyPending_;
        });
    }
    // Destroy hooks may destroy more: loop until quiet.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (GameObject* o : objects)
            DestroyNow(o);
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (Component* c : comps) {
            GameObject* o = c->gameObject_;
            if (o->dead_) continue;
            CallDisable(c);
            if (c->awoken_) c->OnDestroy();
            std::erase(components_, c);
            std::erase(unstarted_, c);
            Unlist(c);
            std::erase(disabled_, c);  // short: disabled since the last pass
            auto& list = o->components_;
            list.erase(
                std::remove_if(list.begin(), list.end(),
                               [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
                list.end());
        }
    }
}

void Engine::Compact(bool freeAll) {
    if (newlyDead_.empty() && !freeAll) return;
    PruneActive();
    for (GameObject* o : newlyDead_) {
        o->EndHandles();
        for (auto& c : o->components_)
            c->EndHandles();
    }
    deadKept_ += newlyDead_.size();
    newlyDead_.clear();
    if (!freeAll && deadKept_ < 64 + (objects_.size() - deadKept_)) return;
    // Nothing may point at the dead once they are freed.
    std::erase_if(components_, [](Component* c) { return c->gameObject_->dead_; });
    std::erase_if(unstarted_, [](Component* c) { return c->gameObject_->dead_; });
    SqueezeActive();
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->dead_; });
    deadKept_ = 0;
}

// ---- lookup ----

GameObject* Engine::Find(const std::string& name) const {
    // Objects stand in creation order, so the oldest active match wins; unborn, inactive and
    // pending objects are passed over.
    for (auto& o : objects_)
        if (o->born_ && !o->dead_ && !o->destroyPending_ && o->name == name &&
            o->activeInHierarchy())
            return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->born_ && !o->dead_ && !o->destroyPending_ && o->tag == tag && o->activeInHierarchy())
            out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Engine::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->born_ && !o->dead_ && !o->parent_) out.push_back(o.get());
    return out;
}

// ---- systems ----

int Engine::AddSystem(SystemPhase phase, std::function<void()> step) {
    systems_.push_back({nextSystemId_, phase, std::move(step)});
    return nextSystemId_++;
}

void Engine::RemoveSystem(int id) {
    // Cleared now, erased after the frame: a removal during a run must not shift the others.
    for (System& s : systems_)
        if (s.id == id) s.step = nullptr;
}

void Engine::RunSystems(SystemPhase phase) {
    // A copy: a step may add systems, which can move the vector under a running call.
    for (size_t i = 0; i < systems_.size(); ++i)
        if (systems_[i].phase == phase && systems_[i].step) {
            // The copy also lets a step remove itself, which clears the stored function while this
            // one is still running. The size is read anew each round, so a step added for this
            // phase during the run still gets its turn.
            auto step = systems_[i].step;
            step();
        }
}

// ---- timed calls ----

void Engine::Invoke(Component* owner, const std::string& name, float delay, float rate,
                    std::function<void()> call) {
    auto t = std::make_shared<TimedCall>();
    t->owner = Ref<Component>(owner);
    t->name = name;
    // A negative delay counts as zero: at time 10, a delay of -2 is due at 10.
    t->due = time.time + std::max(0.0f, delay);
    t->rate = rate;
    t->call = std::move(call);
    t->order = timerOrder_++;
    owner->invokes_.push_back(t);
    timerHeap_.push_back(t);
    std::push_heap(timerHeap_.begin(), timerHeap_.end(), LaterThan);
}

void Engine::CancelInvoke(const Component* owner, const std::string* name) {
    auto& list = const_cast<Component*>(owner)->invokes_;
    std::erase_if(list, [&](const std::shared_ptr<TimedCall>& t) {
        // A null name matches all of the owner's calls.
        if (name && t->name != *name) return false;
        t->cancelled = true;
        return true;
    });
}

bool Engine::IsInvoking(const Component* owner, const std::string& name) const {
    for (auto& t : owner->invokes_)
        if (t->name == name && !t->cancelled) return true;
    return false;
}

void Engine::RunTimers() {
    while (!timerHeap_.empty()) {
        std::shared_ptr<TimedCall> t = timerHeap_.front();
        if (t->due > time.time + 1e-9) break;
        std::pop_heap(timerHeap_.begin(), timerHeap_.end(), LaterThan);
        timerHeap_.pop_back();
        Component* owner = t->owner.get();
        // Neither the enabled flag nor the active state is tested, so a disabled component still
        // gets its timed calls.
        if (t->cancelled || !owner || owner->destroyPending_ || owner->gameObject_->dead_ ||
            owner->gameObject_->destroyPending_)
            continue;
        bool repeat = t->rate > 0;
        if (repeat) {
            // The next due time counts from the last one and not from now, so repeats do not drift
            // and missed ones are caught up: due 1.0 at rate 0.5, with the clock at 2.1, runs for
            // 1.0, 1.5 and 2.0 and then waits for 2.5. It changes while the entry is off the heap,
            // as the heap order requires.
            t->due += t->rate;
            timerHeap_.push_back(t);
            std::push_heap(timerHeap_.begin(), timerHeap_.end(), LaterThan);
        } else {
            t->cancelled = true;
            // Removed before the call runs, so IsInvoking no longer reports it from inside, and
            // the call may schedule the same name afresh.
            std::erase(owner->invokes_, t);
        }
        auto call = t->call;  // the call may cancel or reschedule itself
        CallHook(owner, call);
    }
}

// ---- the frame ----

bool Engine::Runnable(const Component* c) {
    const GameObject* o = c->gameObject_;
    return !c->destroyPending_ && !o->destroyPending_ && !o->dead_ && o->born_ && c->enabled_ &&
           o->activeInHierarchy();
}

template <class Hook>
void Engine::RunHook(int list, Hook hook) {
    // Only components whose OnEnable ran are listed; the order is that of enabling.
    // Components enabled during the pass wait for the next one.
    if (drawn != looksListed_) FollowDrawn();
    if (!disabled_.empty()) PruneActive();
    std::vector<Component*>& components = active_[list];
    size_t n = components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components[i];
        if (!c || !Runnable(c)) continue;
        if (!c->started_) {
            c->started_ = true;
            CallHook(c, [c] { c->Start(); });
            if (!Runnable(c)) continue;
        }
        CallHook(c, [c, &hook] { hook(c); });
    }
}

void Engine::PruneActive() {
    // Enabled again since, it keeps its place; otherwise it leaves its lists.
    for (Component* c : disabled_)
        if (!c->enabledCalled_ || c->gameObject_->dead_) Unlist(c);
    disabled_.clear();
    for (int k = 0; k < 3; ++k)
        if (activeHoles_[k] > 64 + (active_[k].size() - activeHoles_[k])) {
            SqueezeActive();
            break;
        }
}

void Engine::Unlist(Component* c) {
    for (int k = 0; k < 3; ++k) {
        uint8_t bit = uint8_t(1 << k);
        if (!(c->listed_ & bit)) continue;
        c->listed_ &= uint8_t(~bit);
        active_[k][size_t(c->hookSlot_[k])] = nullptr;
        ++activeHoles_[k];
    }
}

void Engine::SqueezeActive() {
    for (int k = 0; k < 3; ++k) {
        std::erase(active_[k], nullptr);
        for (size_t i = 0; i < active_[k].size(); ++i)
            active_[k][i]->hookSlot_[k] = int(i);
        activeHoles_[k] = 0;
    }
}

void Engine::RunStarts() {
    // Index loop: a Start may make objects, whose components join the list.
    for (size_t i = 0; i < unstarted_.size(); ++i) {
        Component* c = unstarted_[i];
        if (c->started_ || c->gameObject_->dead_ || !Runnable(c)) continue;
        c->started_ = true;
        CallHook(c, [c] { c->Start(); });
    }
    unstarted_.clear();  // the ones not runnable come back when they are enabled again
}

void Engine::Step(float unscaledDeltaTime) {
    float udt = std::clamp(unscaledDeltaTime, 0.0f, time.maximumDeltaTime);
    float scale = std::max(0.0f, time.timeScale);
    // The scaled frame is shared evenly among the ticks: if scale 1.5 gives 2 ticks, a frame of
    // 0.02 s becomes two ticks of 0.015 s.
    int ticks = Time::TicksFor(scale);
    // At whole scales the share is exactly 1: every tick is as long as a frame at 1×.
    float tickDelta = udt * (scale / float(ticks));
    time.unscaledTime += udt;
    time.frameCount++;
    for (int tick = 0; tick < ticks; ++tick) {
        time.frameTick = tick;
        // Real time is handed out in the first tick only, so whatever runs on it, tweens and audio
        // sources included, advances by one frame at any scale.
        time.unscaledDeltaTime = tick == 0 ? udt : 0;
        Tick(tickDelta, tick == 0);
        // A tick may change the scale (pause, the end of a battle): the rest follow it.
        if (std::max(0.0f, time.timeScale) != scale) break;
    }
    time.frameTick = 0;
}

void Engine::Tick(float scaledDelta, bool firstOfFrame) {
    time.deltaTime = scaledDelta;
    time.time += scaledDelta;

    input.BeginFrame();
    if (firstOfFrame) mainThread.Drain();
    RunStarts();

    fixedAccumulator_ += scaledDelta;
    // Runs as many whole fixed steps as have built up and carries the rest over: with a step of
    // 0.02, a delta of 0.05 gives two steps and leaves 0.01. The small tolerance keeps rounding
    // from putting off a step that is due.
    while (fixedAccumulator_ >= time.fixedDeltaTime - 1e-7) {
        fixedAccumulator_ -= time.fixedDeltaTime;
        time.inFixedStep = true;
        time.deltaTime = time.fixedDeltaTime;
        RunHook(0, [](Component* c) { c->FixedUpdate(); });
        RunSystems(SystemPhase::FixedStep);
        time.inFixedStep = false;
    }
    // Fixed steps replaced deltaTime with their own length; Update and what follows need the
    // tick's.
    time.deltaTime = scaledDelta;

    RunSystems(SystemPhase::PreUpdate);
    RunHook(1, [](Component* c) { c->Update(); });
    RunTimers();
    tweens.Step(time.unscaledDeltaTime);
    RunHook(2, [](Component* c) { c->LateUpdate(); });
    RunSystems(SystemPhase::Late);
    scenes.Step();
    // Comes after the scene step so that objects marked there, or by hooks earlier in the tick,
    // are gone before the next tick begins.
    FlushDestroyed();
    Compact();
    std::erase_if(systems_, [](const System& s) { return !s.step; });
}

}  // namespace pk
