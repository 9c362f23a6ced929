#include "engine/ui/scroll_rect.h"

#include <cmath>
#include <limits>

#include "engine/core/engine.h"

namespace pk {

namespace {

float& At(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float At(const Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

// Resistance when content is pulled past an edge: the further, the less it follows.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    float sign = overStretching < 0 ? -1.0f : 1.0f;
    // Pulling 100 units past the edge of a 100-unit view gives 1 - 1 / 1.55 of it, about 35 units;
    // however far the pull, the result stays below viewSize.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// A critically damped spring toward target, reaching it in about smoothTime.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // A step that passes the target ends exactly on it with zero velocity, so the spring does not
    // swing. The division needs dt above 0, which LateUpdate checks first.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = (output - target) / dt;
    }
    return output;
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return GetComponent<RectTransform>();
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    RectTransform* view = viewRect();
    if (!view) return {};
    Rect r = view->rect();
    return {{r.x, r.y}, {r.xMax(), r.yMax()}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* c = content.get();
    RectTransform* view = viewRect();
    if (!c || !view) return {};
    RectFrame cf = c->ComputeFrame();
    RectFrame vf = view->ComputeFrame();
    // Screen space is the common ground that brings the content's corners into the view's units;
    // min and max below restore their order if a negative scale swaps them.
    Vec2 a = vf.ToLocal(cf.ToScreen({cf.rect.x, cf.rect.y}));
    Vec2 b = vf.ToLocal(cf.ToScreen({cf.rect.xMax(), cf.rect.yMax()}));
    Vec2 lo{std::min(a.x, b.x), std::min(a.y, b.y)};
    Vec2 hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    // Content smaller than the view counts as the view's size, placed by its pivot.
    Bounds vb = ViewBounds();
    Vec2 size = hi - lo, centre = (lo + hi) / 2;
    for (int axis = 0; axis < 2; ++axis) {
        float excess = At(vb.size(), axis) - At(size, axis);
        if (excess > 0) {
            // Keeps the pivot's side fixed: content 40 high in a view 100 high with pivot.y 1 has
            // excess 60, so the centre drops 30 and the top edge stays put.
            At(centre, axis) -= excess * (At(c->pivot, axis) - 0.5f);
            At(size, axis) = At(vb.size(), axis);
        }
    }
    return {centre - size / 2, centre + size / 2};
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted || !content) return offset;
    Bounds vb = ViewBounds(), cb = ContentBounds();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        float lo = At(cb.min, axis) + At(delta, axis);
        float hi = At(cb.max, axis) + At(delta, axis);
        float maxOffset = At(vb.max, axis) - hi;
        float minOffset = At(vb.min, axis) - lo;
        if (minOffset < -0.001f)
            At(offset, axis) = minOffset;
        else if (maxOffset > 0.001f)
            At(offset, axis) = maxOffset;
    }
    return offset;
}

float ScrollRect::NormalizedPosition(int axis) const {
    Bounds vb = ViewBounds(), cb = ContentBounds();
    float hidden = At(cb.size(), axis) - At(vb.size(), axis);
    // With nothing hidden there is no range to divide by, so the answer is just 0 or 1. Otherwise
    // view 0..100 over content -50..150 gives 50 / 100 = 0.5, and content pulled past an edge
    // gives values outside 0..1.
    if (hidden <= 1e-4f) return At(vb.min, axis) > At(cb.min, axis) ? 1.0f : 0.0f;
    return (At(vb.min, axis) - At(cb.min, axis)) / hidden;
}

float ScrollRect::horizontalNormalizedPosition() const {
    return NormalizedPosition(0);
}
float ScrollRect::verticalNormalizedPosition() const {
    return NormalizedPosition(1);
}
Vec2 ScrollRect::normalizedPosition() const {
    return {NormalizedPosition(0), NormalizedPosition(1)};
}

// Finds where the content's low edge belongs and shifts the position by the difference: with view
// 0..100, content -50..150 and value 0.25, the edge goes from -50 to -25. The position is written
// directly, so this also moves an axis that is disabled for dragging.
void ScrollRect::SetNormalized(float value, int axis) {
    RectTransform* c = content.get();
    if (!c) return;
    Bounds vb = ViewBounds(), cb = ContentBounds();
    float hidden = At(cb.size(), axis) - At(vb.size(), axis);
    float target = At(vb.min, axis) - value * hidden;
    float now = At(c->anchoredPosition, axis);
    float next = now + target - At(cb.min, axis);
    if (std::fabs(next - now) > 0.01f) {
        At(c->anchoredPosition, axis) = next;
        At(velocity_, axis) = 0;
    }
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalized(value, 0);
}
void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalized(value, 1);
}
void ScrollRect::SetNormalizedPosition(Vec2 value) {
    SetNormalized(value.x, 0);
    SetNormalized(value.y, 1);
}

void ScrollRect::SetContentAnchoredPosition(Vec2 position) {
    RectTransform* c = content.get();
    if (!c) return;
    if (!horizontal) position.x = c->anchoredPosition.x;
    if (!vertical) position.y = c->anchoredPosition.y;
    c->anchoredPosition = position;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    if (!dragging_) velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* view = viewRect();
    if (!isActiveAndEnabled() || !content || !view) return;
    if (dragging_ && e.pointerId != dragPointer_) return;
    pointerStartLocal_ = view->ScreenToLocal(e.position);
    contentStartPosition_ = content->anchoredPosition;
    dragging_ = true;
    dragPointer_ = e.pointerId;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* view = viewRect();
    if (!dragging_ || e.pointerId != dragPointer_ || !isActiveAndEnabled() || !content || !view)
        return;
    Vec2 position = contentStartPosition_ + (view->ScreenToLocal(e.position) - pointerStartLocal_);
    Vec2 offset = CalculateOffset(position - content->anchoredPosition);
    position += offset;
    if (movementType == MovementType::Elastic) {
        Bounds vb = ViewBounds();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, vb.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, vb.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.pointerId == dragPointer_) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    // Wheel up shows what lies above: the content moves down.
    Vec2 delta{e.scrollDelta.x, -e.scrollDelta.y};
    // With one axis enabled, the stronger wheel direction drives it, so a sideways wheel also
    // scrolls a vertical list.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vec2 position = content->anchoredPosition + delta * scrollSensitivity;
    // Elastic content may overshoot here; LateUpdate springs it back.
    if (movementType == MovementType::Clamped)
        position += CalculateOffset(position - content->anchoredPosition);
    SetContentAnchoredPosition(position);
}

void ScrollRect::LinkScrollbars() {
    Scrollbar* bars[2] = {horizontalScrollbar.get(), verticalScrollbar.get()};
    for (int axis = 0; axis < 2; ++axis) {
        // A null bar with a nonzero id means the linked bar has gone, so the pass goes on to clear
        // the id. An unchanged link is skipped, which lets LateUpdate call this every frame.
        if (linked_[axis].get() == bars[axis] && (bars[axis] || !linkId_[axis])) continue;
        if (Scrollbar* old = linked_[axis].get()) old->onValueChanged.RemoveListener(linkId_[axis]);
        linked_[axis] = bars[axis];
        linkId_[axis] = 0;
        if (bars[axis])
            linkId_[axis] = bars[axis]->onValueChanged.AddListener(
                [self = Ref<ScrollRect>(this), axis](float v) {
                    if (ScrollRect* s = self.get()) s->OnScrollbarMoved(axis, v);
                });
    }
}

void ScrollRect::UnlinkScrollbars() {
    for (int axis = 0; axis < 2; ++axis) {
        if (Scrollbar* old = linked_[axis].get()) old->onValueChanged.RemoveListener(linkId_[axis]);
        linked_[axis] = nullptr;
        linkId_[axis] = 0;
    }
}

void ScrollRect::OnScrollbarMoved(int axis, float value) {
    // UpdateScrollbars sets the bar with notification, which lands back here. Without this guard a
    // bar with 5 steps would round 0.3 to 0.25 and pull the content there.
    if (pushing_) return;
    SetNormalized(value, axis);
    followed_[axis] = true;
}

void ScrollRect::UpdateScrollbars(Vec2 offset) {
    Bounds vb = ViewBounds(), cb = ContentBounds();
    Scrollbar* bars[2] = {horizontalScrollbar.get(), verticalScrollbar.get()};
    for (int axis = 0; axis < 2; ++axis) {
        Scrollbar* bar = bars[axis];
        if (!bar) continue;
        float contentSize = At(cb.size(), axis);
        // The overhang is taken off the visible share, so the handle shrinks during a pull past
        // the edge: view 100, content 200 and offset 20 give 0.4 instead of 0.5.
        bar->SetSize(contentSize > 0 ? Clamp01((At(vb.size(), axis) - std::fabs(At(offset, axis))) /
                                               contentSize)
                                     : 1);
        // A bar that just moved the view keeps the value it was given.
        if (followed_[axis]) continue;
        pushing_ = true;
        bar->SetValue(NormalizedPosition(axis));
        pushing_ = false;
    }
}

void ScrollRect::Awake() {
    LinkScrollbars();
}

void ScrollRect::LateUpdate() {
    LinkScrollbars();
    RectTransform* c = content.get();
    if (!c) return;
    float dt = engine().time.unscaledDeltaTime;
    Vec2 offset = CalculateOffset({});
    if (dt > 0) {
        if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
            Vec2 position = c->anchoredPosition;
            for (int axis = 0; axis < 2; ++axis) {
                // The spring is tested first, so it works with inertia off too.
                if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
                    float speed = At(velocity_, axis);
                    At(position, axis) =
                        SmoothDamp(At(position, axis), At(position, axis) + At(offset, axis), speed,
                                   elasticity, dt);
                    if (std::fabs(speed) < 1) speed = 0;
                    At(velocity_, axis) = speed;
                } else if (inertia) {
                    // Raising the rate to dt makes the slowdown independent of frame rate: at
                    // 0.135, a velocity of 1000 falls to 135 after one second.
                    At(velocity_, axis) *= std::pow(decelerationRate, dt);
                    if (std::fabs(At(velocity_, axis)) < 1) At(velocity_, axis) = 0;
                    At(position, axis) += At(velocity_, axis) * dt;
                } else {
                    At(velocity_, axis) = 0;
                }
            }
            if (movementType == MovementType::Clamped)
                position += CalculateOffset(position - c->anchoredPosition);
            SetContentAnchoredPosition(position);
        }
        if (dragging_ && inertia) {
            // prevPosition_ still holds the last frame's position here, so this must run before
            // the update below. The blend weight, a sixth at 60 frames per second, smooths uneven
            // pointer steps.
            Vec2 measured = (c->anchoredPosition - prevPosition_) / dt;
            velocity_ = Lerp(velocity_, measured, dt * 10);
        }
    }
    Bounds vb = ViewBounds(), cb = ContentBounds();
    if (!hasPrev_ || vb != prevView_ || cb != prevContent_ ||
        c->anchoredPosition != prevPosition_ || followed_[0] || followed_[1]) {
        UpdateScrollbars(CalculateOffset({}));
        onValueChanged.Invoke(normalizedPosition());
        // These bounds were read before the callbacks, so content that a listener moved differs
        // from them next frame and is reported then.
        prevView_ = vb;
        prevContent_ = cb;
        prevPosition_ = c->anchoredPosition;
        hasPrev_ = true;
    }
    followed_[0] = followed_[1] = false;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::OnDestroy() {
    UnlinkScrollbars();
}

}  // namespace pk
