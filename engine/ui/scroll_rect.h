#pragma once
// A scroll view: content (a child of the viewport) moves inside the viewport (its own
// rectangle when not set; put a RectMask on it to clip) when dragged along the enabled axes.
//   Elastic: content may be pulled past an edge with growing resistance and springs back
//     (elasticity: seconds the return takes, roughly) once released.
//   Clamped: content stops at the edges.
//   inertia: a released drag keeps moving and slows by decelerationRate per second, stopping
//     below one unit per second.
// normalizedPosition is 0..1 per axis (0 = left / bottom, 1 = right / top). Linked scroll
// bars show it and their size the visible share; when code or a player changes a bar's value
// the view follows it at the end of the frame.
//
// One finger drags the view at a time: the first to begin owns the gesture until it ends, and
// other fingers' drag events are ignored meanwhile.
// The drag handlers are public and virtual: a derived view can take over a gesture and hand
// it to another view by calling that view's handlers with the same event.
// Movement runs after every frame's updates, on unscaled time.
#include "engine/core/handle.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/ui_behaviour.h"
#include "engine/ui/ui_event.h"

namespace pk {

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // null: this object's rectangle
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 60;  // canvas units per wheel step
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;
    UiEvent<Vec2> onValueChanged;  // the normalized position, after it changed

    Vec2 velocity() const { return velocity_; }
    void SetVelocity(Vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    Vec2 normalizedPosition() const;
    float horizontalNormalizedPosition() const;
    float verticalNormalizedPosition() const;
    void SetNormalizedPosition(Vec2 value);
    void SetHorizontalNormalizedPosition(float value);
    void SetVerticalNormalizedPosition(float value);

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

  protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    struct Bounds {
        Vec2 min, max;
        Vec2 size() const { return max - min; }
        bool operator==(const Bounds&) const = default;
    };
    RectTransform* viewRect() const;
    // Both in the viewport's local units.
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    Vec2 CalculateOffset(Vec2 delta) const;
    float NormalizedPosition(int axis) const;
    void SetNormalized(float value, int axis);
    void SetContentAnchoredPosition(Vec2 position);
    void LinkScrollbars();
    void UnlinkScrollbars();
    void OnScrollbarMoved(int axis, float value);
    void UpdateScrollbars(Vec2 offset);

    Vec2 velocity_;
    bool dragging_ = false;
    int dragPointer_ = 0;  // the finger that owns the drag while dragging_
    Vec2 pointerStartLocal_;
    Vec2 contentStartPosition_;
    Vec2 prevPosition_;
    Bounds prevView_, prevContent_;
    bool hasPrev_ = false;
    Ref<Scrollbar> linked_[2];
    int linkId_[2] = {0, 0};
    bool followed_[2] = {false, false};  // a bar moved the view this frame
    bool pushing_ = false;               // this view is writing its bars
};

}  // namespace pk
