#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"

namespace pk {

using namespace ui_events;

namespace {

std::vector<Ref<EventSystem>>& All() {
    static std::vector<Ref<EventSystem>> systems;
    return systems;
}

}  // namespace

// Takes the first usable system in the order they awoke. With an engine running, systems of other
// engines are passed over.
EventSystem* EventSystem::current() {
    Engine* running = Engine::TryGet();
    for (const Ref<EventSystem>& r : All()) {
        EventSystem* es = r.get();
        if (es && !es->destroyPending() && es->isActiveAndEnabled() &&
            (!running || &es->engine() == running))
            return es;
    }
    return nullptr;
}

void EventSystem::Awake() {
    All().push_back(Ref<EventSystem>(this));
    systemId_ = engine().AddSystem(Engine::SystemPhase::PreUpdate, [self = Ref<EventSystem>(this)] {
        EventSystem* es = self.get();
        // Comparing with current() lets one system at a time process input, so two active ones
        // don't both send the same events.
        if (es && es->isActiveAndEnabled() && current() == es) es->Process();
    });
}

void EventSystem::OnDisable() {
    // Whatever the fingers were doing ends here, as if they had left the screen.
    for (auto& [id, p] : pointers_) {
        Release(p, true);
        UpdateHover(p, nullptr);
    }
    pointers_.clear();
}

void EventSystem::OnDestroy() {
    std::erase_if(All(), [this](const Ref<EventSystem>& r) { return !r || r.get() == this; });
    if (systemId_) engine().RemoveSystem(systemId_);
    systemId_ = 0;
}

// Answers from the last Process. A lifted finger's entry is already erased by then, so the result
// is false for it even if it ended over UI.
bool EventSystem::IsPointerOverUI(int fingerId) const {
    auto it = pointers_.find(fingerId);
    return it != pointers_.end() && it->second.data.pointerCurrentRaycast.get() != nullptr;
}

// The result points into the finger's entry and must not be kept past its release.
const PointerEventData* EventSystem::pointer(int fingerId) const {
    auto it = pointers_.find(fingerId);
    return it == pointers_.end() ? nullptr : &it->second.data;
}

GameObject* EventSystem::RaycastUI(Vec2 pixel) const {
    std::vector<Canvas*> canvases = Canvas::ActiveCanvases(engine());
    // ActiveCanvases lists the topmost canvas last, so the search runs backwards and stops at the
    // first hit.
    for (size_t i = canvases.size(); i-- > 0;)
        if (Graphic* g = canvases[i]->Raycast(pixel)) return g->gameObject();
    return nullptr;
}

void EventSystem::SetSelectedObject(GameObject* object) {
    GameObject* old = selected_.get();
    if (old == object) return;
    // Stored before either handler runs, so OnDeselect already sees the new selection; setting the
    // same object again returns above without events.
    selected_ = object;
    if (old) Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (object) Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

bool EventSystem::wantsTextInput() const {
    GameObject* sel = selected_.get();
    if (!sel || !sel->activeInHierarchy()) return false;
    auto* field = sel->GetComponent<InputField>();
    return field && field->isFocused();
}

void EventSystem::Process() {
    Engine& e = engine();
    // A canvas made since the last frame has not been laid out yet: pointers need its rects.
    for (Canvas* c : Canvas::ActiveCanvases(e))
        if (!c->laidOut()) c->Layout();

    for (auto& [id, p] : pointers_)
        EndLostDrag(p);

    const Input& input = e.input;
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (!input.FindTouch(it->first)) {
            Release(it->second, true);
            UpdateHover(it->second, nullptr);
            it = pointers_.erase(it);
        } else {
            ++it;
        }
    }

    std::vector<Touch> touches = input.touches();  // handlers may inject input
    for (const Touch& t : touches) {
        auto it = pointers_.find(t.fingerId);
        bool fresh = it == pointers_.end();
        // A finger already down before this system began is not ours.
        if (fresh && t.phase != TouchPhase::Began && t.phase != TouchPhase::Ended) continue;
        Pointer& p = pointers_[t.fingerId];
        PointerEventData& d = p.data;
        d.pointerId = t.fingerId;
        d.delta = fresh ? Vec2{} : t.position - d.position;
        d.position = t.position;
        GameObject* over = RaycastUI(t.position);
        d.pointerCurrentRaycast = over;
        UpdateHover(p, over);
        if (fresh) Press(p);
        Move(p);
        if (t.phase == TouchPhase::Ended) {
            Release(p, false);
            UpdateHover(p, nullptr);
            pointers_.erase(t.fingerId);
        }
    }
    Scroll();
}

void EventSystem::Press(Pointer& p) {
    PointerEventData& d = p.data;
    GameObject* over = d.pointerCurrentRaycast.get();
    d.pressPosition = d.position;
    d.delta = {};
    d.dragging = false;
    d.cancelled = false;
    d.eligibleForClick = true;
    d.useDragThreshold = true;
    p.dragReceivers.clear();

    GameObject* selectable = FindHandler<ISelectHandler>(over);
    if (selectable != selected_.get()) SetSelectedObject(selectable);

    GameObject* press = ExecuteHierarchy<IPointerDownHandler>(
        over, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    if (!press) press = FindHandler<IPointerClickHandler>(over);
    d.pointerPress = press;
    d.rawPointerPress = over;
    GameObject* drag = FindHandler<IDragHandler>(over);
    d.pointerDrag = drag;
    if (drag)
        Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::Move(Pointer& p) {
    PointerEventData& d = p.data;
    GameObject* drag = d.pointerDrag.get();
    if (!drag) return;
    if (!d.dragging) {
        float moved = (d.position - d.pressPosition).SqrLength();
        if (d.useDragThreshold && moved < pixelDragThreshold * pixelDragThreshold) return;
        p.dragReceivers.clear();
        for (const auto& c : drag->components())
            if (!c->destroyPending() && c->isActiveAndEnabled() &&
                dynamic_cast<IEndDragHandler*>(c.get()))
                p.dragReceivers.push_back(Ref<Component>(c.get()));
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
        d.eligibleForClick = false;
        GameObject* press = d.pointerPress.get();
        if (press && press != drag) {
            // The press belonged to something else (a button in a scroll view): it is over.
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            d.pointerPress = nullptr;
            d.rawPointerPress = nullptr;
        }
    }
    if (d.delta != Vec2{}) Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Release(Pointer& p, bool cancelled) {
    PointerEventData& d = p.data;
    d.cancelled = cancelled;
    GameObject* over = cancelled ? nullptr : d.pointerCurrentRaycast.get();
    GameObject* press = d.pointerPress.get();
    if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    if (!cancelled && press && d.eligibleForClick &&
        FindHandler<IPointerClickHandler>(over) == press)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    GameObject* drag = d.pointerDrag.get();
    if (drag && d.dragging) {
        if (!cancelled) ExecuteHierarchy<IDropHandler>(over, [&](IDropHandler& h) { h.OnDrop(d); });
        Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    }
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerDrag = nullptr;
    d.dragging = false;
    d.eligibleForClick = false;
    p.dragReceivers.clear();
}

void EventSystem::EndLostDrag(Pointer& p) {
    PointerEventData& d = p.data;
    if (!d.dragging) return;
    GameObject* drag = d.pointerDrag.get();
    bool lost = !drag || drag->destroyPending() || !drag->activeInHierarchy();
    for (const Ref<Component>& r : p.dragReceivers) {
        Component* c = r.get();
        lost = lost || !c || c->destroyPending() || !c->isActiveAndEnabled();
    }
    if (!lost) return;
    // A press on the dragged object itself goes with it: no click on a later release.
    if (d.pointerPress.get() == drag) {
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    EndDrag(p);
}

// Told to every component that took the drag, even one hidden by now: its own state must not
// stay in the middle of a drag.
void EventSystem::EndDrag(Pointer& p) {
    PointerEventData& d = p.data;
    d.cancelled = true;
    std::vector<Ref<Component>> receivers = std::move(p.dragReceivers);
    p.dragReceivers.clear();
    d.pointerDrag = nullptr;
    d.dragging = false;
    d.eligibleForClick = false;
    for (const Ref<Component>& r : receivers) {
        Component* c = r.get();
        if (!c || c->destroyPending()) continue;
        if (auto* h = dynamic_cast<IEndDragHandler*>(c)) h->OnEndDrag(d);
    }
}

void EventSystem::CancelPointersOutside(const GameObject* keep) {
    auto inside = [keep](const GameObject* o) {
        return keep && o && (o == keep || o->IsChildOf(keep));
    };
    for (auto& [id, p] : pointers_) {
        PointerEventData& d = p.data;
        GameObject* press = d.pointerPress.get();
        GameObject* drag = d.pointerDrag.get();
        if (press && !inside(press)) {
            d.cancelled = true;
            d.pointerPress = nullptr;
            d.rawPointerPress = nullptr;
            d.eligibleForClick = false;
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        }
        if (drag && !inside(drag)) {
            if (d.dragging)
                EndDrag(p);
            else
                d.pointerDrag = nullptr;
        }
    }
}

// Compares the old chain of hovered objects with the new one, from the target up through its
// parents, and notifies only the differences. Moving between two buttons in one panel sends exit
// to the first and enter to the second, and nothing to the panel. A null target exits the whole
// chain.
void EventSystem::UpdateHover(Pointer& p, GameObject* over) {
    PointerEventData& d = p.data;
    if (over && d.pointerEnter.get() == over) return;
    if (!over && p.hovered.empty()) return;
    std::vector<GameObject*> chain;
    for (GameObject* o = over; o; o = o->parent())
        chain.push_back(o);
    auto contains = [](const std::vector<GameObject*>& list, GameObject* o) {
        return std::find(list.begin(), list.end(), o) != list.end();
    };
    for (const Ref<GameObject>& r : p.hovered) {
        GameObject* o = r.get();
        if (o && !contains(chain, o))
            Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    }
    // Copied out before hovered is cleared, as the enter loop rebuilds that list while still
    // asking who was in it.
    std::vector<GameObject*> before;
    for (const Ref<GameObject>& r : p.hovered)
        if (GameObject* o = r.get()) before.push_back(o);
    d.pointerEnter = over;
    p.hovered.clear();
    for (GameObject* o : chain) {
        if (!contains(before, o))
            Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
        p.hovered.push_back(Ref<GameObject>(o));
    }
}

void EventSystem::Scroll() {
    const Input& input = engine().input;
    if (input.wheelDelta() == 0) return;
    // The wheel uses event data of its own, so scrolling leaves a mouse press or drag in pointers_
    // untouched.
    PointerEventData d;
    d.pointerId = Input::kMouseFinger;
    d.position = d.pressPosition = input.wheelPosition();
    d.scrollDelta = {0, input.wheelDelta()};
    GameObject* over = RaycastUI(d.position);
    d.pointerCurrentRaycast = over;
    ExecuteHierarchy<IScrollHandler>(over, [&](IScrollHandler& h) { h.OnScroll(d); });
}

}  // namespace pk
