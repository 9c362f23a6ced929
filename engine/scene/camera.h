#pragma once
// An orthographic camera looking at the x-y plane from its object's position. The view is
// 2 * orthographicSize world units high and as wide as the screen's aspect makes it.
//
// Screen points are pixels of the screen the camera renders to, origin at the bottom-left,
// y up (the same space as engine input and the UI canvas). The screen size is the one the
// main loop last set (see Screen); cameras read it on every call, so a resized window takes
// effect at once.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/screen.h"

namespace pk {

class Camera : public Component {
  public:
    Camera();

    float orthographicSize = 5;  // half the view height, world units
    Color backgroundColor = Color::Hex(0x1b1d2a);
    float depth = -10;  // the depth coordinate the camera sits at; 2D drawing ignores it

    // The first enabled camera on an active object, in creation order; null when none.
    static Camera* main();

    int pixelWidth() const { return Screen::width(); }
    int pixelHeight() const { return Screen::height(); }
    float aspect() const { return float(pixelWidth()) / float(pixelHeight()); }
    // World units per pixel: 2 * orthographicSize / pixelHeight.
    float unitsPerPixel() const;

    Vec2 WorldToScreenPoint(Vec2 world) const;
    Vec2 ScreenToWorldPoint(Vec2 pixel) const;
    // The part of the world in view, in world units.
    Rect ViewRect() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    uint64_t order_;  // creation order, for main()
};

}  // namespace pk
