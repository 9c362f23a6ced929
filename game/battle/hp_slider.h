#pragma once
// One floating HP bar. It lives under the battle canvas and follows its unit on the screen,
// 160 pixels above the unit's screen position. The unit sets the value after each hit and
// destroys the bar when it dies; a bar whose unit is gone stays where it was.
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
    // Pixels between a unit and its bar on the 1920-pixel-high screen the battle is laid out
    // for; on other screens the canvas scale keeps the same look.
    static constexpr float kOffsetPixels = 160;

    Ref<Slider> slider;  // the bar's slider on the same object (value 0..1), taken at creation
    Ref<GameObject> unit;
    Ref<Canvas> canvas;  // the canvas above the bar, taken at creation

    // Attaches the bar to its unit, fills it and shows it.
    void SetTranform(GameObject* unit);
    // Sets the bar's value (0..1).
    void SetSliderValue(float value);

    // Where a bar belongs for a unit at this world position: its screen point plus the offset
    // times the canvas scale (pixels per canvas unit).
    static Vec2 BarScreenPosition(Vec2 unitWorldPosition, float canvasScale = 1);

  protected:
    void Awake() override;
    // After the camera has moved this frame, so bars never trail their units.
    void LateUpdate() override;
};

}  // namespace pk::game
