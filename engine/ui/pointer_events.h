#pragma once
// Pointer events and the interfaces that receive them. A component receives an event by
// deriving from the interface; the event system calls it while the component is active and
// enabled. Positions are screen pixels, origin bottom-left, y up.
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace pk {

struct PointerEventData {
    int pointerId = 0;   // the finger
    Vec2 position;       // now
    Vec2 delta;          // movement in this event (since the pointer's previous frame)
    Vec2 pressPosition;  // where it went down
    Vec2 scrollDelta;    // wheel events: y > 0 scrolls up

    Ref<GameObject> pointerCurrentRaycast;  // the object under the pointer now
    Ref<GameObject> pointerEnter;           // the object the pointer last entered
    Ref<GameObject> pointerPress;           // gets release and click; null once a drag cancels it
    Ref<GameObject> rawPointerPress;        // the object that was under the press
    Ref<GameObject> pointerDrag;            // gets the drag events

    bool dragging = false;
    bool eligibleForClick = false;  // false once a drag has begun
    // The gesture was called off (its finger vanished, its object went away, a modal panel
    // opened over it): its release and end drag must not act as a finished gesture would.
    bool cancelled = false;
    // Set false in OnInitializePotentialDrag to begin dragging at once (sliders).
    bool useDragThreshold = true;
};

struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
// Released over the object that got the press, with no drag in between.
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
// At the press, on the object that would receive the drag.
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
// Drag handling is what claims a drag: a drag goes to the nearest object (the one pressed or
// an ancestor) with an IDragHandler.
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
// A drag released over the object (before the dragged object's end drag).
struct IDropHandler {
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& e) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};
// Selection (keyboard focus): a press selects the nearest ISelectHandler under it and
// deselects the previous one.
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

// Sending events by hand (forwarding a gesture, tests).
namespace ui_events {

// Calls f(handler) on every active, enabled component of the object that implements H.
// Returns whether there was one.
template <class H, class F>
bool Execute(GameObject* object, F&& f) {
    if (!object || object->destroyPending() || !object->activeInHierarchy()) return false;
    bool any = false;
    for (size_t i = 0; i < object->components().size(); ++i) {
        Component* c = object->components()[i].get();
        if (c->destroyPending() || !c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<H*>(c)) {
            f(*h);
            any = true;
        }
    }
    return any;
}

// The object itself or its nearest ancestor with an active, enabled H.
template <class H>
GameObject* FindHandler(GameObject* object) {
    for (GameObject* o = object; o; o = o->parent()) {
        if (o->destroyPending() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (!c->destroyPending() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get()))
                return o;
    }
    return nullptr;
}

// Execute on FindHandler(object); returns the object that handled it.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* object, F&& f) {
    GameObject* target = FindHandler<H>(object);
    if (target) Execute<H>(target, f);
    return target;
}

}  // namespace ui_events
}  // namespace pk
