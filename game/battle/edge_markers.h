#pragma once
// Markers at the edge of the view for enemies out of it: an arrow on the border of the part of
// the screen the field shows (between the top interface and the card panel), on the line from
// the view's middle to the enemy, pointing its way. Only reads the battle.
#include <array>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace pk {
class Canvas;
class Image;
class RectTransform;
}  // namespace pk

namespace pk::game {

class EdgeMarkers : public Component {
  public:
    static constexpr bool kOnlyLooks = true;
    static constexpr int kMaxMarkers = 24;

    std::array<SpriteRef, 8> arrows;  // scene-set: pointing east, then every 45° anticlockwise
    float markerSize = 64;            // canvas units
    float topInset = 0;               // canvas units of interface over the top of the view
    float bottomInset = 0;            // canvas units of interface over the bottom
    float margin = 40;                // canvas units between a marker and the view's border

    // Where the marker of a screen point outside this area goes (on the area's border, on
    // the line from its middle), and which of the eight arrows points its way. False when
    // the point lies inside the area.
    static bool Place(Rect area, Vec2 point, Vec2& at, int& arrow);
    int shown() const { return shown_; }
    // The markers' images, shown or hidden, in use order.
    const std::vector<Ref<Image>>& markers() const { return markers_; }

  protected:
    void LateUpdate() override;

  private:
    struct Marker {
        Ref<Image> image;
        Ref<RectTransform> rect;
    };
    Marker* MarkerAt(int index);
    Ref<Canvas> canvas_;         // above this object, taken at the first frame
    std::vector<Marker> marks_;  // in use order
    std::vector<Ref<Image>> markers_;
    int shown_ = 0;
};

}  // namespace pk::game
