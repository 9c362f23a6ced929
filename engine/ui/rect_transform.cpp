/*
 * Turns anchors, pivot, size and scale into rectangles on the screen. ComputeFrame climbs the
 * RectTransform parents to a canvas's root frame, or to a free-standing object, and FrameIn then
 * works back down one level at a time. The rectangle and point queries repeat that climb on each
 * call, so they see field changes at once but cost more the deeper the object lies. A local
 * position that differs from written_ overrides the anchored position throughout.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"

namespace pk {

namespace {

float SafeDiv(float a, float b) {
    // An axis scaled to zero has no inverse; 0 keeps infinities and NaN out of the local point.
    return std::fabs(b) > 1e-12f ? a / b : 0.0f;
}

}  // namespace

Vec2 RectFrame::ToLocal(Vec2 pixel) const {
    Vec2 d = pixel - origin;
    return {SafeDiv(d.x, scale.x), SafeDiv(d.y, scale.y)};
}

Rect RectFrame::screenRect() const {
    Vec2 a = ToScreen({rect.x, rect.y});
    Vec2 b = ToScreen({rect.xMax(), rect.yMax()});
    // A negative scale swaps the corners, so the minimum and absolute values keep the size
    // positive.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void RectTransform::SetOffsetMin(Vec2 value) {
    Vec2 offset = value - offsetMin();
    // Keeps the upper-right corner in place. Raising the offset by 10 with pivot 0.5 shrinks the
    // size by 10 and moves the pivot by 5, so the far edge shifts by 5 - 5 = 0.
    sizeDelta -= offset;
    anchoredPosition += Scale(offset, Vec2{1, 1} - pivot);
}

void RectTransform::SetOffsetMax(Vec2 value) {
    Vec2 offset = value - offsetMax();
    sizeDelta += offset;
    anchoredPosition += Scale(offset, pivot);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    // Stays zero without a RectTransform parent, and sizeDelta is then the whole size. With a
    // parent 400 wide, anchors at 0.25 and 0.75 and size 300, sizeDelta.x is 300 - 200 = 100.
    Vec2 parentSize;
    if (GameObject* parent = gameObject()->parent())
        if (auto* prt = parent->GetComponent<RectTransform>()) {
            Rect r = prt->rect();
            parentSize = {r.width, r.height};
        }
    if (axis == Axis::Horizontal)
        sizeDelta.x = size - parentSize.x * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = size - parentSize.y * (anchorMax.y - anchorMin.y);
}

void RectTransform::StretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {};
}

bool RectTransform::PlacedByCode() const {
    // A placement exactly at the last written position cannot be told from none.
    return gameObject()->localPosition != written_;
}

void RectTransform::DiscardCodePlacement() {
    gameObject()->localPosition = written_;
}

Vec2 RectTransform::AnchorReference(const Rect& parentRect) const {
    Vec2 parentMin{parentRect.x, parentRect.y};
    Vec2 parentSize{parentRect.width, parentRect.height};
    Vec2 lo = parentMin + Scale(parentSize, anchorMin);
    Vec2 hi = parentMin + Scale(parentSize, anchorMax);
    // For a parent spanning 0 to 200, anchors at 0.25 and 0.75 give 50 and 150, and pivot 0.5
    // picks 100.
    return lo + Scale(hi - lo, pivot);
}

Vec2 RectTransform::SizeIn(const Rect& parentRect) const {
    return Scale(Vec2{parentRect.width, parentRect.height}, anchorMax - anchorMin) + sizeDelta;
}

Vec2 RectTransform::PivotPositionIn(const Rect& parentRect) const {
    if (PlacedByCode()) return gameObject()->localPosition;
    return AnchorReference(parentRect) + anchoredPosition;
}

Rect RectTransform::LocalRectIn(const Rect& parentRect) const {
    Vec2 size = SizeIn(parentRect);
    // Puts the pivot at the local origin: width 100 with pivot.x 0.25 runs from -25 to 75.
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

RectFrame RectTransform::FrameIn(const RectFrame& parentFrame) const {
    RectFrame f;
    // Only the parent's scale acts on the pivot's place; localScale enters below, so it resizes
    // the object without moving its pivot.
    f.origin = parentFrame.ToScreen(PivotPositionIn(parentFrame.rect));
    f.scale = Scale(parentFrame.scale, gameObject()->localScale);
    f.rect = LocalRectIn(parentFrame.rect);
    return f;
}

RectFrame RectTransform::ComputeFrame() const {
    GameObject* go = gameObject();
    // Tested before the canvas, so a Canvas below another RectTransform is laid out like any other
    // child.
    if (GameObject* parent = go->parent())
        if (auto* prt = parent->GetComponent<RectTransform>()) return FrameIn(prt->ComputeFrame());
    if (auto* canvas = go->GetComponent<Canvas>()) return canvas->rootFrame();
    // A UI object outside any canvas: a rectangle about its own position.
    RectFrame f;
    f.origin = go->position();
    f.scale = go->lossyScale();
    // Against an empty parent rectangle the anchors add nothing and the size is just sizeDelta.
    f.rect = LocalRectIn(Rect{});
    return f;
}

Rect RectTransform::rect() const {
    return ComputeFrame().rect;
}

Vec2 RectTransform::ScreenToLocal(Vec2 pixel) const {
    return ComputeFrame().ToLocal(pixel);
}

bool RectTransform::ContainsScreenPoint(Vec2 pixel) const {
    RectFrame f = ComputeFrame();
    return f.rect.Contains(f.ToLocal(pixel));
}

void RectTransform::GetScreenCorners(Vec2 corners[4]) const {
    RectFrame f = ComputeFrame();
    const Rect& r = f.rect;
    corners[0] = f.ToScreen({r.x, r.y});
    corners[1] = f.ToScreen({r.x, r.yMax()});
    corners[2] = f.ToScreen({r.xMax(), r.yMax()});
    corners[3] = f.ToScreen({r.xMax(), r.y});
}

Vec2 RectTransform::screenPosition() const {
    return gameObject()->position();
}

void RectTransform::SetScreenPosition(Vec2 pixel) {
    GameObject* go = gameObject();
    if (GameObject* parent = go->parent())
        if (auto* prt = parent->GetComponent<RectTransform>()) {
            // localPosition is in the parent's local units, measured from its pivot. Only it is
            // written here; anchoredPosition stays as it was until layout takes the placement
            // over.
            go->localPosition = prt->ComputeFrame().ToLocal(pixel);
            return;
        }
    go->SetPosition(pixel);
}

GameObject* CreateUIObject(Engine& engine, const std::string& name, GameObject* parent) {
    GameObject* go = engine.CreateObject(name, parent);
    go->AddComponent<RectTransform>();
    return go;
}

}  // namespace pk
