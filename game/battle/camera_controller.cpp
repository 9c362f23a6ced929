#include "game/battle/camera_controller.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/camera.h"
#include "engine/ui/modal_panel.h"
#include "game/battle/in_game_controller.h"

namespace pk::game {

std::set<int> CameraController::heldCards;

void CameraController::Awake() {
    inGameCamera = GetComponent<Camera>();
    // A new battle starts with no card pressed, whatever the last scene left behind.
    heldCards.clear();
}

void CameraController::Start() {
    // Portrait orientation is the window's own shape on a desktop; nothing to switch here.
    if (InGameController* game = InGameController::Instance.get()) mapSize = game->mapSize;
}

Vec2 CameraController::ScreenPixels() const {
    Camera* cam = Camera::main();
    return cam ? Vec2{float(cam->pixelWidth()), float(cam->pixelHeight())} : Vec2{};
}

void CameraController::MoveBy(Vec2 worldDelta) {
    GameObject* self = gameObject();
    self->SetPosition(self->position() + worldDelta);
}

void CameraController::FollowScreenShape() {
    Vec2 screen = ScreenPixels();
    if (screen == clampedFor_) return;
    MoveLimit();
    clampedFor_ = screen;
}

void CameraController::LateUpdate() {
    InGameController* game = InGameController::Instance.get();
    Camera* cam = Camera::main();
    if (cam && inGameCamera) FollowScreenShape();
    // A paused battle can still be looked over.
    if (!game || !(game->gameState || game->isPaused) || !cam || !inGameCamera) return;

    const Input& input = engine().input;
    int count = input.touchCount();
    // Nothing under a panel that takes the screen (the pause menu) moves the view.
    if (count == 0 || isUIClicked() || ModalPanel::AnyShown(engine())) {
        Forget();
        // The wheel needs no finger down; it still waits while a card is held.
        if (!isUIClicked() && !ModalPanel::AnyShown(engine()) && input.wheelDelta() != 0)
            WheelZoom(input.wheelPosition(), input.wheelDelta());
        return;
    }
    // The remembered positions only mean something for the same fingers: when others touch
    // now (one of three lifted, say), start again from where they are.
    if (count == 1) {
        const Touch& t = input.GetTouch(0);
        Vec2 finger = t.position;
        if (!touchPrevPos[0] || touchPrevPos[1] || touchPrevFinger[0] != t.fingerId) {
            Forget();
            touchPrevPos[0] = finger;
            touchPrevFinger[0] = t.fingerId;
            return;
        }
        Pan(finger);
        return;
    }
    if (count == 2) {
        const Touch& ta = input.GetTouch(0);
        const Touch& tb = input.GetTouch(1);
        Vec2 a = ta.position, b = tb.position;
        if (!touchPrevPos[1] || touchPrevFinger[0] != ta.fingerId ||
            touchPrevFinger[1] != tb.fingerId) {
            touchPrevPos[0] = a;
            touchPrevPos[1] = b;
            touchPrevFinger[0] = ta.fingerId;
            touchPrevFinger[1] = tb.fingerId;
            touchPrevVector = a - b;
            touchPrevDist = touchPrevVector.Length();
            return;
        }
        Pinch(a, b);
    }
    // Three or more fingers: the view holds still and the remembered fingers stay.
}

void CameraController::Forget() {
    touchPrevPos[0].reset();
    touchPrevPos[1].reset();
    touchPrevFinger[0] = touchPrevFinger[1] = -1;
}

void CameraController::Pan(Vec2 finger) {
    float size = inGameCamera->orthographicSize;
    float height = ScreenPixels().y;
    Vec2 d = *touchPrevPos[0] - finger;
    MoveBy(d * size / height * 2);
    MoveLimit();
    touchPrevPos[0] = finger;
}

void CameraController::Pinch(Vec2 a, Vec2 b) {
    Vec2 screen = ScreenPixels();
    float size = inGameCamera->orthographicSize;
    Vec2 p = *touchPrevPos[0], q = *touchPrevPos[1];
    MoveBy((p + q - screen) * size / screen.y);

    Vec2 vector = a - b;
    float dist = vector.Length();
    // Two fingers on one pixel give no distance to scale by; keep the size then.
    if (dist > 0) size = size * touchPrevDist / dist;
    MoveBy(-(a + b - screen) * size / screen.y);
    size = std::max(size, kMinSize);
    size = std::min(size, kMaxSize);
    inGameCamera->orthographicSize = size;
    MoveLimit();

    touchPrevPos[0] = a;
    touchPrevPos[1] = b;
    touchPrevVector = vector;
    touchPrevDist = dist;
}

void CameraController::WheelZoom(Vec2 cursor, float amount) {
    Vec2 screen = ScreenPixels();
    float before = inGameCamera->orthographicSize;
    float after = Clamp(before * std::pow(kWheelStep, amount), kMinSize, kMaxSize);
    // Keep the field point under the cursor where it is.
    MoveBy((cursor - screen * 0.5f) * 2 * (before - after) / screen.y);
    inGameCamera->orthographicSize = after;
    MoveLimit();
}

CameraController::Bounds CameraController::LimitsFor(float size, int mapSize, float aspect) {
    float halfWidth = size * aspect;
    float margin = kEdgeMargin * size;
    return {halfWidth - mapSize - margin, margin + mapSize - halfWidth, size - mapSize - margin,
            margin + mapSize - size - kTopReduction * size};
}

void CameraController::MoveLimit() {
    if (!inGameCamera) return;
    Vec2 screen = ScreenPixels();
    float size = inGameCamera->orthographicSize;
    screenY = size;
    screenX = screen.y > 0 ? size * screen.x / screen.y : 0;
    log::Debug(fmt::format("x{}   y{}", screenX, screenY));

    Bounds b = LimitsFor(size, mapSize, screen.y > 0 ? screen.x / screen.y : 0);
    gameObject()->SetPosition(Clamped(gameObject()->position(), b));
}

Vec2 CameraController::Clamped(Vec2 pos, const Bounds& b) {
    auto hold = [](float v, float lo, float hi) {
        if (lo > hi) return (lo + hi) / 2;
        return v < lo ? lo : v > hi ? hi : v;
    };
    return {hold(pos.x, b.xMin, b.xMax), hold(pos.y, b.yMin, b.yMax)};
}

}  // namespace pk::game
