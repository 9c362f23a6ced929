#pragma once
// A slider: value between minValue and maxValue, shown by a fill rectangle (anchored from
// the start to the value) and an optional handle (anchored at the value). Code sets it with
// SetValue (tweens too: engine.tweens.To(slider, get, set, target, seconds)); a player presses
// or drags along it while it is interactable. The fill and handle follow at the layout pass.
#include "engine/core/handle.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace pk {

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Slider() : Selectable(kLayoutDriver) {}

    Ref<RectTransform> fillRect;    // usually a child of a "fill area" spanning the track
    Ref<RectTransform> handleRect;  // usually a child of a "handle slide area"
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UiEvent<float> onValueChanged;

    float value() const;
    void SetValue(float v);  // clamped (and rounded for whole numbers); notifies on a change
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void OnLayout(const Rect& localRect) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;

  private:
    void Set(float v, bool notify);
    void FollowPointer(const PointerEventData& e);
    int axis() const;
    bool reversed() const;

    float value_ = 0;
    Vec2 grabOffset_;  // pointer minus handle centre at the press, local units of the track
};

}  // namespace pk
