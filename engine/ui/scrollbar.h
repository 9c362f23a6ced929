#pragma once
// A scroll bar: value 0..1 and a handle whose share of the track is size (0..1). For a
// bottom-to-top bar, value 1 is the top. A scroll view drives its linked bars and follows
// them when code or a player moves them. A press on the track beside the handle moves the
// value one handle size toward the press; dragging the handle moves it with the finger.
#include "engine/core/handle.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace pk {

class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Scrollbar() : Selectable(kLayoutDriver) {}

    Ref<RectTransform> handleRect;  // a child of the sliding area; its parent is the track
    Direction direction = Direction::LeftToRight;
    int numberOfSteps = 0;  // > 1: the value snaps to that many positions
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float size() const { return size_; }
    void SetSize(float s) { size_ = Clamp01(s); }

    void OnLayout(const Rect& localRect) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;

  private:
    void Set(float v, bool notify);
    int axis() const;
    bool reversed() const;

    float value_ = 0;
    float size_ = 0.2f;
    float grabOffset_ = 0;  // pointer minus handle start along the axis, track units
    bool draggingHandle_ = false;
};

}  // namespace pk
