#pragma once
// The battle camera: one finger pans, two fingers pinch-zoom about the point between them,
// and on a desktop the mouse wheel zooms about the cursor. The view is clamped over the field
// for the present zoom. Touches are ignored while a unit card is pressed, while the battle is
// not running, and while three or more fingers touch.
#include <optional>
#include <set>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace pk {
class Camera;
}

namespace pk::game {

class CameraController : public Component {
  public:
    static constexpr float kMinSize = 10;
    static constexpr float kMaxSize = 23;
    static constexpr float kEdgeMargin = 0.5f;     // times the size, past every edge
    static constexpr float kTopReduction = 0.38f;  // times the size, off the top limit
    static constexpr float kDepth = -10;
    static constexpr float kWheelStep = 0.9f;  // size factor per wheel notch towards the view

    // The fingers now holding a unit card (kept by the cards, one entry per finger, so
    // letting go of one card while another is held never frees the view).
    static std::set<int> heldCards;
    // True while any unit card is pressed.
    static bool isUIClicked() { return !heldCards.empty(); }

    Ref<Camera> inGameCamera;
    float screenX = 0;  // half the view's width, world units
    float screenY = 0;  // half the view's height (the orthographic size)
    std::optional<Vec2> touchPrevPos[2];
    int touchPrevFinger[2] = {-1, -1};  // whose positions those are
    Vec2 touchPrevVector;
    float touchPrevDist = 0;
    int mapSize = 20;

    // Clamps the camera over the field for its present size.
    void MoveLimit();

    struct Bounds {
        float xMin, xMax, yMin, yMax;
    };
    // The range of the camera centre for this size, field half-side and screen aspect
    // (width / height).
    static Bounds LimitsFor(float size, int mapSize, float aspect);
    // pos held within the bounds. A range can be empty (a view wider than the field and its
    // margins, on a screen turned on its side): the view is then centred on it, not thrown to
    // one side.
    static Vec2 Clamped(Vec2 pos, const Bounds& bounds);

  protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

  private:
    // The view is held over the field for the screen's shape from the first frame, and again
    // when the shape changes (a resized window, a turned phone), before the frame is drawn.
    void FollowScreenShape();
    void Forget();
    void Pan(Vec2 finger);
    void Pinch(Vec2 a, Vec2 b);
    void WheelZoom(Vec2 cursor, float amount);
    void MoveBy(Vec2 worldDelta);
    Vec2 ScreenPixels() const;
    Vec2 clampedFor_;  // the screen size the view was last held for
};

}  // namespace pk::game
