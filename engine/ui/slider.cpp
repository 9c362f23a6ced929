/*
 * Maps pointer positions on a track to a value between two limits and shows that value through the
 * anchors of a fill and a handle. Presses and drags that change the value end in Set; OnLayout
 * later reads it back as a 0..1 fraction and places both rectangles. The press decides the grab
 * offset that the following drags subtract.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

namespace pk {

namespace {

RectTransform* ParentRect(RectTransform* rt) {
    if (!rt || !rt->gameObject()->parent()) return nullptr;
    return rt->gameObject()->parent()->GetComponent<RectTransform>();
}

float Along(Vec2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}

}  // namespace

int Slider::axis() const {
    return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
}

bool Slider::reversed() const {
    return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
}

// Applies the limits on each read, because minValue and maxValue are public and may change after
// value_ was stored. The limits may also be in descending order.
float Slider::value() const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    float v = Clamp(value_, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::Set(float v, bool notify) {
    if (std::isnan(v)) return;
    // Compares effective values, so with whole numbers in 0..10, setting 4.2 when the value is 4
    // notifies nobody.
    float before = value();
    value_ = v;
    value_ = value();
    if (value_ != before && notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    if (std::fabs(maxValue - minValue) < 1e-6f) return 0;
    // Descending limits work too: from 10 to 0, value 2 gives -8 / -10 = 0.8.
    return Clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) {
    SetValue(LerpUnclamped(minValue, maxValue, Clamp01(t)));
}

void Slider::OnLayout(const Rect&) {
    float t = normalizedValue();
    int a = axis();
    if (RectTransform* fill = fillRect.get()) {
        fill->anchorMin = {0, 0};
        fill->anchorMax = {1, 1};
        auto* image = fill->GetComponent<Image>();
        // A filled image shows its share through fillAmount, so its anchors stay at full span.
        // Otherwise a fraction of 0.3 ends the fill at 0.3, or starts it at 0.7 when reversed.
        if (image && image->type == Image::Type::Filled) {
            image->fillAmount = t;
        } else if (reversed()) {
            (a == 0 ? fill->anchorMin.x : fill->anchorMin.y) = 1 - t;
        } else {
            (a == 0 ? fill->anchorMax.x : fill->anchorMax.y) = t;
        }
    }
    if (RectTransform* handle = handleRect.get()) {
        handle->anchorMin = {0, 0};
        handle->anchorMax = {1, 1};
        float at = reversed() ? 1 - t : t;
        (a == 0 ? handle->anchorMin.x : handle->anchorMin.y) = at;
        (a == 0 ? handle->anchorMax.x : handle->anchorMax.y) = at;
    }
}

void Slider::FollowPointer(const PointerEventData& e) {
    // The handle's parent comes first because OnPointerDown measures grabOffset_ in that
    // rectangle's units.
    RectTransform* track = ParentRect(handleRect.get());
    if (!track) track = ParentRect(fillRect.get());
    if (!track) track = GetComponent<RectTransform>();
    if (!track) return;
    Rect r = track->rect();
    int a = axis();
    float length = a == 0 ? r.width : r.height;
    if (length <= 0) return;
    Vec2 local = track->ScreenToLocal(e.position) - grabOffset_;
    float t = Clamp01((Along(local, a) - (a == 0 ? r.x : r.y)) / length);
    SetNormalizedValue(reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return;
    // Cleared on each press, since an offset left from an earlier grab would shift a press on the
    // bare track.
    grabOffset_ = {};
    RectTransform* handle = handleRect.get();
    RectTransform* track = ParentRect(handle);
    if (handle && track && handle->ContainsScreenPoint(e.position)) {
        // Grabbing the handle keeps it where the finger holds it.
        RectFrame hf = handle->ComputeFrame();
        Vec2 centre = hf.ToScreen(hf.rect.center());
        grabOffset_ = track->ScreenToLocal(e.position) - track->ScreenToLocal(centre);
        return;
    }
    FollowPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (!IsInteractable()) return;
    FollowPointer(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) {
    e.useDragThreshold = false;
}

}  // namespace pk
