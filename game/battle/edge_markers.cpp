#include "game/battle/edge_markers.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/battle/in_game_controller.h"

namespace pk::game {

bool EdgeMarkers::Place(Rect area, Vec2 point, Vec2& at, int& arrow) {
    // An area squeezed to nothing by the insets gets no markers at all.
    if (area.width <= 0 || area.height <= 0 || area.Contains(point)) return false;
    Vec2 centre = area.center();
    Vec2 d = point - centre;
    // The largest share of d that stays inside the area.
    float tx = d.x != 0 ? (area.width / 2) / std::abs(d.x) : 1e9f;
    float ty = d.y != 0 ? (area.height / 2) / std::abs(d.y) : 1e9f;
    // For a 100 by 100 area centred on (50, 50) and the point (250, 100), d is (200, 50), tx is
    // 0.25 and ty is 1, so the marker lands at (100, 62.5).
    at = centre + d * std::min(1.0f, std::min(tx, ty));
    float degrees = std::atan2(d.y, d.x) / kDeg2Rad;
    // atan2 can give negative angles, so the remainder is shifted into 0..7: -90° gives -2, which
    // becomes arrow 6.
    arrow = (int(std::lround(degrees / 45)) % 8 + 8) % 8;
    return true;
}

EdgeMarkers::Marker* EdgeMarkers::MarkerAt(int index) {
    while (int(marks_.size()) <= index) {
        GameObject* o = CreateUIObject(engine(), "Edge Marker", gameObject());
        auto* rt = o->GetComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->sizeDelta = {markerSize, markerSize};
        auto* image = o->AddComponent<Image>();
        image->raycastTarget = false;
        image->preserveAspect = true;
        marks_.push_back({image, rt});
        markers_.push_back(image);
    }
    return &marks_[size_t(index)];
}

void EdgeMarkers::LateUpdate() {
    const InGameController* battle = InGameController::Instance.get();
    Camera* cam = Camera::main();
    if (!canvas_) canvas_ = gameObject()->GetComponentInParent<Canvas>();
    Canvas* canvas = canvas_.get();
    int count = 0;
    if (battle && cam && canvas && battle->gameState) {
        float k = canvas->scaleFactor();
        float inset = (margin + markerSize / 2) * k;
        Rect area{inset, bottomInset * k + inset, float(Screen::width()) - 2 * inset,
                  float(Screen::height()) - (topInset + bottomInset) * k - 2 * inset};
        // The list holds living enemies only: a dying one leaves it at once.
        for (const Ref<GameObject>& enemy : battle->enemyList) {
            if (count >= kMaxMarkers) break;
            const GameObject* o = enemy.get();
            if (!o) continue;
            Vec2 at;
            int arrow = 0;
            if (!Place(area, cam->WorldToScreenPoint(o->position()), at, arrow)) continue;
            Marker* marker = MarkerAt(count++);
            Image* image = marker->image.get();
            RectTransform* rect = marker->rect.get();
            if (!image || !rect) continue;
            image->sprite = arrows[arrow];
            rect->SetScreenPosition(at);
            if (!image->gameObject()->activeSelf()) image->gameObject()->SetActive(true);
        }
    }
    for (int i = count; i < int(markers_.size()); ++i)
        if (Image* m = markers_[i].get(); m && m->gameObject()->activeSelf())
            m->gameObject()->SetActive(false);
    shown_ = count;
}

}  // namespace pk::game
