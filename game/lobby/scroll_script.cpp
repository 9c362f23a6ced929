/*
 * Routes each drag gesture either to this view's own scrolling or to the paged view found by tag.
 * OnBeginDrag fixes the route in forParent, OnDrag and OnEndDrag follow it, and the end of the
 * gesture resets it.
 */
#include "game/lobby/scroll_script.h"

#include <cmath>

#include "engine/core/engine.h"
#include "game/lobby/nested_scroll_manager.h"

namespace pk::game {

void ScrollScript::Start() {
    for (GameObject* o : engine().FindGameObjectsWithTag(kParentTag)) {
        NM = o->GetComponent<NestedScrollManager>();
        parentScrollRect = o->GetComponent<ScrollRect>();
        if (NM) break;
    }
}

void ScrollScript::OnBeginDrag(PointerEventData& e) {
    forParent = std::fabs(e.delta.x) > std::fabs(e.delta.y);
    if (forParent && NM && parentScrollRect) {
        // Only the parent's scroll view is told of the start, so the manager's starting page is
        // recorded here; its OnEndDrag compares against it.
        NM->curPos = NM->SetPos();
        parentScrollRect->OnBeginDrag(e);
        return;
    }
    // A sideways gesture also lands here when the manager or its scroll view was not found, and
    // then scrolls this view.
    forParent = false;
    ScrollRect::OnBeginDrag(e);
}

void ScrollScript::OnDrag(PointerEventData& e) {
    if (!forParent) {
        ScrollRect::OnDrag(e);
        return;
    }
    if (NM) NM->OnDrag(e);
    if (parentScrollRect) parentScrollRect->OnDrag(e);
}

void ScrollScript::OnEndDrag(PointerEventData& e) {
    if (!forParent) {
        ScrollRect::OnEndDrag(e);
        return;
    }
    if (NM) NM->OnEndDrag(e);
    if (parentScrollRect) parentScrollRect->OnEndDrag(e);
    forParent = false;
}

}  // namespace pk::game
