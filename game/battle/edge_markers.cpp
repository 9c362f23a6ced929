/*
 * Each frame this projects the listed enemies to screen points and puts an arrow image at the
 * border for those out of view. LateUpdate builds the usable rectangle in screen pixels, Place
 * decides position and arrow, and Marker supplies an image from a pool that grows on demand.
 * Images are reused by index, so a marker belongs to no particular enemy from frame to frame.
 */
#include "game/battle/edge_markers.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/battle/in_game_controller.h"
#include "game/battle/unit.h"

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

Image* EdgeMarkers::Marker(int index) {
    while (int(markers_.size()) <= index) {
        GameObject* o = CreateUIObject(engine(), "Edge Marker", gameObject());
        auto* rt = o->GetComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->sizeDelta = {markerSize, markerSize};
        auto* image = o->AddComponent<Image>();
        image->raycastTarget = false;
        image->preserveAspect = true;
        markers_.push_back(image);
    }
    return markers_[index].get();
}

void EdgeMarkers::LateUpdate() {
    const InGameController* battle = InGameController::Instance.get();
    Camera* cam = Camera::main();
    Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
    int count = 0;
    if (battle && cam && canvas && battle->gameState) {
        float k = canvas->scaleFactor();
        // Half the marker is added because its middle is what gets placed; by default that makes
        // 40 + 32 = 72 canvas units.
        float inset = (margin + markerSize / 2) * k;
        Rect area{inset, bottomInset * k + inset, float(Screen::width()) - 2 * inset,
                  float(Screen::height()) - (topInset + bottomInset) * k - 2 * inset};
        for (const Ref<GameObject>& enemy : battle->enemyList) {
            if (count >= kMaxMarkers) break;
            const GameObject* o = enemy.get();
            const Unit* unit = o ? o->GetComponent<Unit>() : nullptr;
            if (!unit || unit->state == UnitState::death) continue;
            Vec2 at;
            int arrow = 0;
            if (!Place(area, cam->WorldToScreenPoint(o->position()), at, arrow)) continue;
            Image* marker = Marker(count++);
            marker->sprite = arrows[arrow];
            marker->GetComponent<RectTransform>()->SetScreenPosition(at);
            if (!marker->gameObject()->activeSelf()) marker->gameObject()->SetActive(true);
        }
    }
    // Images left over from a busier frame are hidden here, and all of them are when no battle is
    // running.
    for (int i = count; i < int(markers_.size()); ++i)
        if (Image* m = markers_[i].get(); m && m->gameObject()->activeSelf())
            m->gameObject()->SetActive(false);
    shown_ = count;
}

}  // namespace pk::game
