#pragma once
// The rectangle of a UI object, laid out against its parent's rectangle as in the usual
// retained-UI model:
//   - anchorMin / anchorMax are fractions of the parent's rectangle; together they make the
//     anchor rectangle (a point when they are equal);
//   - the object's size is the anchor rectangle's size plus sizeDelta;
//   - pivot is the fraction of the object's own rectangle that sits at
//     (the anchor rectangle's point at the same fractions) + anchoredPosition;
//   - offsetMin / offsetMax are the distances of the object's lower-left and upper-right
//     corners from the anchor rectangle's corners (another way to set the same values);
//   - the GameObject's localScale scales the object about its pivot.
// Units are canvas units (the canvas is 1920 high); the root canvas maps them to pixels.
//
// The GameObject's world position is its pivot in screen pixels (origin bottom-left, y up),
// written by the canvas's layout pass at the end of each frame. Code may also place a UI
// object in pixels: GameObject::SetPosition, SetScreenPosition below, or
// Engine::Instantiate(template, pixelPosition, 0, parentUiObject). Such a placement is taken
// over at the next layout pass: anchoredPosition is set so that the pivot lands on that pixel,
// and from then on the object keeps following its anchors. A placement is noticed as a
// local position different from the one the layout pass last wrote (a fresh object counts as
// last written at (0, 0)).
//
// UI objects are not rotated: layout and hit-testing ignore rotation.
#include <string>

#include "engine/core/math.h"
#include "engine/ui/ui_behaviour.h"

namespace pk {

class Engine;
class GameObject;

// A rectangle's place on the screen: a local point p lies at pixel origin + scale * p.
struct RectFrame {
    Vec2 origin;       // the pivot, in pixels
    Vec2 scale{1, 1};  // pixels per local unit
    Rect rect;         // the rectangle in local units (the pivot at the origin)

    Vec2 ToScreen(Vec2 local) const { return origin + Scale(scale, local); }
    Vec2 ToLocal(Vec2 pixel) const;
    Rect screenRect() const;
};

class RectTransform : public UIBehaviour {
  public:
    enum class Axis { Horizontal, Vertical };

    RectTransform() : UIBehaviour(kRectTransform) {}

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    Vec2 offsetMin() const { return anchoredPosition - Scale(sizeDelta, pivot); }
    Vec2 offsetMax() const { return anchoredPosition + Scale(sizeDelta, Vec2{1, 1} - pivot); }
    void SetOffsetMin(Vec2 value);
    void SetOffsetMax(Vec2 value);
    void SetAnchors(Vec2 min, Vec2 max) { anchorMin = min, anchorMax = max; }
    // Sets sizeDelta so the object has this size along the axis with its present anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Fills the parent: anchors at its corners, no offsets.
    void StretchToParent();

    // Computed now from the fields and the parents (valid before any layout pass).
    Rect rect() const;  // local units, pivot at the origin
    RectFrame ComputeFrame() const;
    Vec2 ScreenToLocal(Vec2 pixel) const;
    bool ContainsScreenPoint(Vec2 pixel) const;
    // Pixels: lower-left, upper-left, upper-right, lower-right.
    void GetScreenCorners(Vec2 corners[4]) const;

    // The pivot in pixels (the GameObject's world position).
    Vec2 screenPosition() const;
    void SetScreenPosition(Vec2 pixel);

    // As of the last layout pass (what is drawn and hit).
    Rect screenRect() const { return screenRect_; }
    bool laidOut() const { return laidOut_; }

    // Layout arithmetic against a parent rectangle in the parent's local units: where this
    // object's pivot lies, and its rectangle in its own units.
    Vec2 PivotPositionIn(const Rect& parentRect) const;
    Rect LocalRectIn(const Rect& parentRect) const;
    Vec2 SizeIn(const Rect& parentRect) const;
    // This object's frame inside its parent's frame.
    RectFrame FrameIn(const RectFrame& parentFrame) const;
    // Layout drivers (grids) call this on the rectangles they place, so that an earlier
    // placement by code does not override them.
    void DiscardCodePlacement();

  private:
    friend class Canvas;
    bool PlacedByCode() const;
    Vec2 AnchorReference(const Rect& parentRect) const;

    Vec2 written_;  // the local position the layout pass last wrote
    bool laidOut_ = false;
    Rect screenRect_;
};

// Makes an object with a RectTransform under parent (null: a root object).
GameObject* CreateUIObject(Engine& engine, const std::string& name, GameObject* parent);

}  // namespace pk
