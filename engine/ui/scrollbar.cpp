/*
 * Turns presses and drags on a track into a value from 0 to 1, and that value into the handle's
 * anchors. Input goes through Set, which clamps, snaps and notifies; OnLayout places the handle
 * from value_ and size_ afterwards, so the handle does not move at the moment the value changes. A
 * drag depends on OnBeginDrag having stored the grab offset first.
 */
#include "engine/ui/scrollbar.h"

#include <cmath>

#include "engine/core/game_object.h"

namespace pk {

namespace {

RectTransform* TrackOf(RectTransform* handle) {
    if (!handle || !handle->gameObject()->parent()) return nullptr;
    return handle->gameObject()->parent()->GetComponent<RectTransform>();
}

}  // namespace

int Scrollbar::axis() const {
    return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
}

bool Scrollbar::reversed() const {
    return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
}

void Scrollbar::SetValue(float v) {
    Set(v, true);
}
void Scrollbar::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Scrollbar::Set(float v, bool notify) {
    // NaN differs from every number, so it would pass the test below as a change and be stored.
    if (std::isnan(v)) return;
    v = Clamp01(v);
    // With 5 steps, 0.3 becomes 1.2, rounds to 1 and ends as 0.25.
    if (numberOfSteps > 1) v = std::round(v * (numberOfSteps - 1)) / (numberOfSteps - 1);
    if (v == value_) return;
    value_ = v;
    if (notify) onValueChanged.Invoke(value_);
}

void Scrollbar::OnLayout(const Rect&) {
    RectTransform* handle = handleRect.get();
    if (!handle) return;
    // The handle travels only over the part of the track it does not cover: value 0.25 and size
    // 0.2 give 0.2..0.4, or 0.6..0.8 when reversed.
    float movement = value_ * (1 - size_);
    float lo = reversed() ? 1 - movement - size_ : movement;
    handle->anchorMin = {0, 0};
    handle->anchorMax = {1, 1};
    if (axis() == 0) {
        handle->anchorMin.x = lo;
        handle->anchorMax.x = lo + size_;
    } else {
        handle->anchorMin.y = lo;
        handle->anchorMax.y = lo + size_;
    }
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    draggingHandle_ = false;
    RectTransform* handle = handleRect.get();
    if (!IsInteractable() || !handle || handle->ContainsScreenPoint(e.position)) return;
    // A press on the track beside the handle moves one handle length toward it.
    Vec2 local = handle->ScreenToLocal(e.position);
    float along = axis() == 0 ? local.x : local.y;
    float change = along < 0 ? -size_ : size_;
    SetValue(value_ + (reversed() ? -change : change));
}

void Scrollbar::OnBeginDrag(PointerEventData& e) {
    RectTransform* handle = handleRect.get();
    RectTransform* track = TrackOf(handle);
    draggingHandle_ = false;
    if (!IsInteractable() || !track) return;
    Rect r = track->rect();
    int a = axis();
    float length = a == 0 ? r.width : r.height;
    float start = a == 0 ? r.x : r.y;
    float handleStart = start + length * (a == 0 ? handle->anchorMin.x : handle->anchorMin.y);
    Vec2 p = track->ScreenToLocal(e.pressPosition);
    float pointer = a == 0 ? p.x : p.y;
    // A press off the handle uses half its length, so the handle centres on the pointer.
    grabOffset_ =
        handle->ContainsScreenPoint(e.pressPosition) ? pointer - handleStart : length * size_ / 2;
    draggingHandle_ = true;
}

void Scrollbar::OnDrag(PointerEventData& e) {
    RectTransform* track = TrackOf(handleRect.get());
    if (!draggingHandle_ || !IsInteractable() || !track) return;
    Rect r = track->rect();
    int a = axis();
    float length = a == 0 ? r.width : r.height;
    float remaining = length * (1 - size_);
    // A handle that fills the track has no travel to divide by.
    if (remaining <= 0) return;
    Vec2 p = track->ScreenToLocal(e.position);
    float handleStart = (a == 0 ? p.x - r.x : p.y - r.y) - grabOffset_;
    // On a track of 100 with size 0.2, a handle start of 40 gives 40 / 80 = 0.5; Set clamps any
    // overshoot.
    float v = handleStart / remaining;
    SetValue(reversed() ? 1 - v : v);
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& e) {
    e.useDragThreshold = false;
}

}  // namespace pk
