#pragma once
// One floating HP bar. It lives under the battle canvas and follows its unit on the screen,
// just above the top of the unit's picture at every zoom, and shrinks as the view zooms out
// so that a crowd's bars stay over their own heads. The unit sets the value after each hit
// and destroys the bar when it dies; a bar whose unit is gone stays where it was.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace pk {
class Canvas;
class GameObject;
class Slider;
}  // namespace pk

namespace pk::game {

class HPSlider : public Component {
  public:
    static constexpr bool kOnlyLooks = true;
    // Canvas units between the top of the picture and the bar's middle.
    static constexpr float kGap = 14;
    // The orthographic size at which the bar has its template size; smaller when zoomed out,
    // larger when zoomed in, within the limits below.
    static constexpr float kReferenceViewSize = 16;
    static constexpr float kSmallest = 0.7f, kLargest = 1.25f;

    Ref<Slider> slider;  // the bar's slider on the same object (value 0..1), taken at creation
    Ref<GameObject> unit;
    Ref<Canvas> canvas;    // the canvas above the bar, taken at creation
    float headHeight = 0;  // world units from the unit's origin to the top of its picture

    // Attaches the bar to its unit, fills it and shows it.
    // "Tranform": the game design's own spelling, used everywhere; do not mend it here alone.
    void SetTranform(GameObject* unit);
    // Sets the bar's value (0..1).
    void SetSliderValue(float value);

    // The one placement rule of every bar: the screen point of the top of the unit's picture
    // (its world position raised by headHeight) plus the gap times the canvas scale (pixels
    // per canvas unit).
    static Vec2 BarScreenPosition(Vec2 unitWorldPosition, float headHeight, float canvasScale);
    // The bar's scale at this orthographic size.
    static float BarScale(float orthographicSize);
    // World units from an object's origin to the highest opaque pixel of the pictures it and
    // its children show now (0 with no picture).
    static float HeadHeight(const GameObject& unit);

  protected:
    void Awake() override;
    // After the camera has moved this frame, so bars never trail their units.
    void LateUpdate() override;

  private:
    void Follow();
};

}  // namespace pk::game
