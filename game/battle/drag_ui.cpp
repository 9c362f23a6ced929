#include "game/battle/drag_ui.h"

#include <string>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/battle/camera_controller.h"
#include "game/battle/hero_panel_ui.h"
#include "game/battle/in_game_controller.h"
#include "game/data/data_controller.h"

namespace pk::game {

bool DragUI::InsideField(Vec2 w, int mapSize) {
    float m = float(mapSize);
    return -m < w.x && w.x < m && -m < w.y && w.y < m;
}

void DragUI::Awake() {
    rect = GetComponent<RectTransform>();
    // Lets the drop test look through the card to what lies beneath it.
    if (!GetComponent<CanvasGroup>()) gameObject()->AddComponent<CanvasGroup>();
    if (GameObject* canvasObject = engine().Find("Canvas"))
        canvas = canvasObject->GetComponent<Canvas>();
    if (GameObject* slot = gameObject()->parent(); slot && slot->parent())
        panel = slot->parent()->GetComponentInParent<HeroPanelUI>();
    DrawUnit();
}

void DragUI::DrawUnit() {
    DataController* data = DataController::Instance.get();
    if (!data) return;
    bool anyUnit = false;
    for (const FormationRow& row : data->selectedUnit)
        anyUnit = anyUnit || row[0] != 0;
    if (!anyUnit) {
        // Nothing to draw from: an empty card rather than an endless draw.
        log::Error("Deployment card: the formation holds no unit");
        unitNum = 0;
        return;
    }
    do {
        arrNum = engine().random.Range(0, kFormationSlots);
        unitNum = data->selectedUnit[arrNum][0];
    } while (unitNum == 0);

    auto row = data->UnitStat.find(std::to_string(unitNum));
    cost = row == data->UnitStat.end() ? 0 : RoundToInt(row->second[0]);

    if (unitPortrait && unitNum <= int(data->UnitPortrait.size())) {
        unitPortrait->sprite = data->UnitPortrait[unitNum - 1];
        unitPortrait->color = Color::White();  // the empty slot's stand-in colour must not tint it
    }
    if (costText) costText->text = std::to_string(cost);
}

void DragUI::OnDestroy() {
    if (heldBy_ >= 0) CameraController::heldCards.erase(heldBy_);
}

void DragUI::OnPointerDown(PointerEventData& e) {
    heldBy_ = e.pointerId;
    CameraController::heldCards.insert(heldBy_);
    // Each press starts below the line: a tap after an earlier drag must not deploy from the
    // card's own slot.
    isField = false;
}

void DragUI::OnBeginDrag(PointerEventData&) {}
void DragUI::OnEndDrag(PointerEventData& e) {
    if (e.cancelled) GoHome();
}
void DragUI::OnDrop(PointerEventData&) {}

void DragUI::OnDrag(PointerEventData& e) {
    if (!rect) return;
    // Pixels to the card's own units: the canvas scale, and any shrinking of the card row.
    GameObject* parent = rect->gameObject()->parent();
    float scale = parent ? parent->lossyScale().x : (canvas ? canvas->scaleFactor() : 1);
    rect->anchoredPosition += e.delta / scale;
    isField = rect->anchoredPosition.y > kFieldLine;
}

// A press called off (a panel opened over the battle, the finger vanished) places nothing and
// says nothing: the card just goes home.
void DragUI::OnPointerUp(PointerEventData& e) {
    if (e.cancelled)
        GoHome();
    else
        Release();
}

void DragUI::GoHome() {
    CameraController::heldCards.erase(heldBy_);
    heldBy_ = -1;
    isField = false;
    if (rect) rect->anchoredPosition = {0, 0};
}

Vec2 DragUI::DropPoint() const {
    Camera* cam = Camera::main();
    if (!rect || !cam) return {};
    return cam->ScreenToWorldPoint(rect->ComputeFrame().origin);
}

bool DragUI::OverInterface() const {
    EventSystem* events = EventSystem::current();
    if (!rect || !events) return false;
    // The card itself is under its own drop point: look through it.
    auto* group = GetComponent<CanvasGroup>();
    bool blocked = group && group->blocksRaycasts;
    if (group) group->blocksRaycasts = false;
    GameObject* hit = events->RaycastUI(rect->ComputeFrame().origin);
    if (group) group->blocksRaycasts = blocked;
    return hit && hit != gameObject() && !hit->IsChildOf(gameObject());
}

const char* DragUI::Refusal(Vec2 w) const {
    const InGameController* game = InGameController::Instance.get();
    if (!game) return kOutsideMessage;
    if (game->ingameGold < cost) return kNoManaMessage;
    if (int(game->friendlyList.size()) - 1 >= game->maxUnitCount) return kFullMessage;
    // A unit dropped under the top bar or a button would stand hidden beneath it.
    if (!InsideField(w, game->mapSize) || OverInterface()) return kOutsideMessage;
    return nullptr;
}

void DragUI::Release() {
    CameraController::heldCards.erase(heldBy_);
    heldBy_ = -1;
    InGameController* game = InGameController::Instance.get();
    DataController* data = DataController::Instance.get();
    if (!rect || !game || !Camera::main()) return;

    Vec2 w = DropPoint();
    if (isField && unitNum != 0) {
        const char* message = Refusal(w);
        if (!message && (!panel || !panel->CanCreateHero(unitNum))) {
            // Paid for nothing otherwise; the card goes home.
            log::Error(fmt::format("Deployment card: unit {} has no template", unitNum));
        } else if (!message) {
            game->ingameGold -= cost;
            panel->LoadHeroUI(gameObject()->parent());
            panel->CreateHero(w, unitNum);
            engine().Destroy(gameObject());
            return;
        }
        if (data && message) data->MakeFloatingText(message);
    }
    rect->anchoredPosition = {0, 0};
}

}  // namespace pk::game
