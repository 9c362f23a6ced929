#pragma once
// The event system turns the engine's touches into UI events. Put one on an object of each
// scene (or one kept across scenes); only the first enabled one works.
//
// Every frame, before the Update hooks, for each finger of engine.input:
//   press    the topmost pointer-receiving graphic under it (across canvases) is hit; the
//            nearest IPointerDownHandler at or above it gets press and becomes the press
//            object (or else the nearest click handler does); the nearest IDragHandler at or
//            above it becomes the drag object and gets OnInitializePotentialDrag.
//   move     once the finger is pixelDragThreshold (10) pixels from its press position, the
//            drag object gets begin drag, and then drag for every movement (the begin frame
//            included). A drag cancels the click; a press object other than the drag object
//            gets its release at once.
//   release  the press object gets release, then click if no drag began and the finger is
//            still over it; after a drag, the nearest IDropHandler under the finger gets drop
//            and the drag object end drag.
// Enter and exit follow the object under each finger. Fingers that vanish without a release
// are cancelled: release and end drag, no click, no drop. The mouse wheel scrolls the nearest
// IScrollHandler under the cursor.
// A drag ends, cancelled, as soon as its object is hidden, disabled or destroyed: the
// components that got its begin drag get its end drag even while hidden, so that none of
// them waits for an end that would never come. The finger then does nothing until lifted.
#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/pointer_events.h"

namespace pk {

class EventSystem : public Component {
  public:
    float pixelDragThreshold = 10;

    // The working event system, or null.
    static EventSystem* current();

    // Whether the finger is down over a UI element that receives pointers.
    bool IsPointerOverUI(int fingerId) const;
    // The object of the topmost pointer-receiving graphic under the pixel, across canvases.
    GameObject* RaycastUI(Vec2 pixel) const;
    // The finger's event data while it is down, else null.
    const PointerEventData* pointer(int fingerId) const;

    GameObject* selectedObject() const { return selected_.get(); }
    void SetSelectedObject(GameObject* object);
    // An input field has the focus: the platform should show the text input (IME).
    bool wantsTextInput() const;

    // One frame of event processing (its pre-update system calls it).
    void Process();
    // Calls off every press and drag under way outside `keep` and its children (a modal panel
    // opening over them): release and end drag marked cancelled, no click, no drop. Those
    // fingers do nothing more until lifted.
    void CancelPointersOutside(const GameObject* keep);

  protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    struct Pointer {
        PointerEventData data;
        std::vector<Ref<GameObject>> hovered;       // entered objects, innermost first
        std::vector<Ref<Component>> dragReceivers;  // the components that got begin drag
    };
    void Press(Pointer& p);
    void Move(Pointer& p);
    void Release(Pointer& p, bool cancelled);
    // Ends the drag at once when its object or a component that took it is gone.
    void EndLostDrag(Pointer& p);
    void EndDrag(Pointer& p);
    void UpdateHover(Pointer& p, GameObject* over);
    void Scroll();

    std::map<int, Pointer> pointers_;
    Ref<GameObject> selected_;
    int systemId_ = 0;
};

}  // namespace pk
