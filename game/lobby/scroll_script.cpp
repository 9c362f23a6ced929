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
    bool sideways = std::fabs(e.delta.x) > std::fabs(e.delta.y);
    if (sideways && NM && parentScrollRect) {
        // One finger pages at a time; another sideways finger meanwhile does nothing.
        if (forParent) return;
        forParent = true;
        parentFinger_ = e.pointerId;
        NM->curPos = NM->SetPos();
        parentScrollRect->OnBeginDrag(e);
        return;
    }
    ScrollRect::OnBeginDrag(e);
}

void ScrollScript::OnDrag(PointerEventData& e) {
    if (!HandedOver(e)) {
        ScrollRect::OnDrag(e);
        return;
    }
    if (NM) NM->OnDrag(e);
    if (parentScrollRect) parentScrollRect->OnDrag(e);
}

void ScrollScript::OnEndDrag(PointerEventData& e) {
    if (!HandedOver(e)) {
        ScrollRect::OnEndDrag(e);
        return;
    }
    forParent = false;
    if (NM) NM->OnEndDrag(e);
    if (parentScrollRect) parentScrollRect->OnEndDrag(e);
}

void ScrollScript::OnDisable() {
    ScrollRect::OnDisable();
    // The paged view must not stay in the middle of a gesture this page was handing it.
    if (forParent) {
        PointerEventData end;
        end.pointerId = parentFinger_;
        end.cancelled = true;
        OnEndDrag(end);
    }
}

}  // namespace pk::game
