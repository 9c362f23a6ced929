#include "engine/scene/camera.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace pk {

namespace {
uint64_t gNextCameraOrder = 0;
// Enabled cameras: HP bars and other followers ask for the main camera every frame, so it
// is found here rather than by a search of every component.
std::vector<Camera*> gEnabledCameras;
}  // namespace

Camera::Camera() : order_(gNextCameraOrder++) {}

void Camera::OnEnable() {
    gEnabledCameras.push_back(this);
}

void Camera::OnDisable() {
    std::erase(gEnabledCameras, this);
}

Camera* Camera::main() {
    Engine* engine = Engine::TryGet();
    Camera* best = nullptr;
    for (Camera* c : gEnabledCameras)
        if (&c->engine() == engine && !c->destroyPending() && !c->gameObject()->destroyPending() &&
            (!best || c->order_ < best->order_))
            best = c;
    return best;
}

float Camera::unitsPerPixel() const {
    return 2 * orthographicSize / float(pixelHeight());
}

Vec2 Camera::WorldToScreenPoint(Vec2 world) const {
    float pixelsPerUnit = 1 / unitsPerPixel();
    Vec2 d = world - gameObject()->position();
    return {d.x * pixelsPerUnit + pixelWidth() * 0.5f, d.y * pixelsPerUnit + pixelHeight() * 0.5f};
}

Vec2 Camera::ScreenToWorldPoint(Vec2 pixel) const {
    float upp = unitsPerPixel();
    Vec2 center = gameObject()->position();
    return {center.x + (pixel.x - pixelWidth() * 0.5f) * upp,
            center.y + (pixel.y - pixelHeight() * 0.5f) * upp};
}

Rect Camera::ViewRect() const {
    float h = 2 * orthographicSize;
    float w = h * aspect();
    Vec2 c = gameObject()->position();
    return {c.x - w / 2, c.y - h / 2, w, h};
}

}  // namespace pk
