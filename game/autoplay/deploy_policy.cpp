#include "game/autoplay/deploy_policy.h"

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/scene/camera.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "game/battle/drag_ui.h"
#include "game/battle/enemy_controller.h"
#include "game/battle/hero_panel_ui.h"
#include "game/battle/in_game_controller.h"
#include "game/battle/stat.h"
#include "game/data/data_controller.h"

namespace pk::game {
namespace {

constexpr float kDecisionInterval = 0.25f;  // seconds of battle between two looks
constexpr float kDropDistance = 3;          // world units from the base
constexpr float kDropSpreadDegrees = 25;

// Moves a card so that its pivot sits on this screen pixel, as a finger dragging it would.
void MoveCardTo(RectTransform& rect, Vec2 pixel) {
    for (int i = 0; i < 2; ++i) {
        RectFrame frame = rect.ComputeFrame();
        Vec2 scale{frame.scale.x != 0 ? frame.scale.x : 1, frame.scale.y != 0 ? frame.scale.y : 1};
        rect.anchoredPosition +=
            Vec2{(pixel.x - frame.origin.x) / scale.x, (pixel.y - frame.origin.y) / scale.y};
    }
}

int DeployedCount(const InGameController& battle) {
    return int(battle.friendlyList.size()) - 1;
}

// Formation rows that hold a unit.
std::vector<int> FormationUnits(const DataController& data) {
    std::vector<int> units;
    for (const FormationRow& row : data.selectedUnit)
        if (row[0] != 0) units.push_back(row[0]);
    return units;
}

int CostOf(const DataController& data, int unit) {
    auto it = data.UnitStat.find(std::to_string(unit));
    return it == data.UnitStat.end() ? 0 : RoundToInt(it->second[0]);
}

GameObject* PlaceUnit(Engine& engine, int unit, Vec2 at) {
    DataController& data = *DataController::Instance;
    InGameController& battle = *InGameController::Instance;
    if (HeroPanelUI* panel = engine.FindObjectOfType<HeroPanelUI>())
        return panel->CreateHero(at, unit);
    GameObject* team = engine.Find("Player Team");
    GameObject* o = engine.Instantiate(data.UnitList[unit - 1], at, 0, team);
    battle.friendlyList.push_back(o);
    return o;
}

}  // namespace

DeployPolicy::DeployPolicy(Policy policy, uint64_t seed, int stressUnitsPerSide)
    : policy_(policy),
      random_(uint32_t(seed * 2654435761u + 12345)),
      stressUnits_(stressUnitsPerSide) {}

void DeployPolicy::Act(Engine& engine) {
    InGameController* battle = InGameController::Instance.get();
    if (!battle || !battle->gameState || !DataController::Instance) return;
    if (policy_ == Policy::None) return;
    if (policy_ == Policy::Stress) {
        KeepStressHeadCount(engine);
        return;
    }
    if (battle->time < nextDecision_) return;
    nextDecision_ = battle->time + kDecisionInterval;
    if (DeployedCount(*battle) < battle->maxUnitCount) {
        DeployCard(engine);
    } else if (battle->ingameGold >= battle->maxUnitCount * InGameController::kUnitPriceStep) {
        battle->LevelUp();
        ++capRaises_;
    }
}

Vec2 DeployPolicy::DropPoint(Engine& engine) {
    InGameController& battle = *InGameController::Instance;
    Vec2 base = battle.player ? battle.player->position() : Vec2{};
    // Towards the nearest enemy; with none in sight, anywhere around the base.
    Vec2 towards{};
    float best = 0;
    for (const Ref<GameObject>& e : battle.enemyList) {
        if (!e) continue;
        Vec2 d = e->position() - base;
        if (towards == Vec2{} || d.SqrLength() < best) towards = d, best = d.SqrLength();
    }
    std::uniform_real_distribution<float> spread(-kDropSpreadDegrees, kDropSpreadDegrees);
    std::uniform_real_distribution<float> around(0, 360);
    Vec2 dir = towards == Vec2{} ? Rotate({1, 0}, around(random_)) : towards.Normalized();
    (void)engine;
    return base + Rotate(dir, spread(random_)) * kDropDistance;
}

bool DeployPolicy::DeployCard(Engine& engine) {
    InGameController& battle = *InGameController::Instance;
    DataController& data = *DataController::Instance;
    Vec2 at = DropPoint(engine);
    if (HeroPanelUI* panel = engine.FindObjectOfType<HeroPanelUI>()) {
        Camera* cam = Camera::main();
        for (const Ref<GameObject>& slot : panel->backImages) {
            if (!slot || !cam) continue;
            for (GameObject* child : slot->children()) {
                auto* card = child->GetComponent<DragUI>();
                if (!card || child->destroyPending() || card->cost > battle.ingameGold ||
                    !card->rect)
                    continue;
                // Drag the card above the field line and let go over the drop point.
                card->isField = true;
                MoveCardTo(*card->rect, cam->WorldToScreenPoint(at));
                PointerEventData e;
                card->OnPointerUp(e);
                ++deployed_;
                return true;
            }
        }
        return false;
    }
    // Without a card panel, draw a card from the formation as the panel would.
    std::vector<int> units = FormationUnits(data);
    if (units.empty()) return false;
    int unit = units[std::uniform_int_distribution<size_t>(0, units.size() - 1)(random_)];
    int cost = CostOf(data, unit);
    if (battle.ingameGold < cost) return false;
    battle.ingameGold -= cost;
    PlaceUnit(engine, unit, at);
    ++deployed_;
    return true;
}

void DeployPolicy::KeepStressHeadCount(Engine& engine) {
    InGameController& battle = *InGameController::Instance;
    DataController& data = *DataController::Instance;
    if (battle.player)
        if (auto* s = battle.player->GetComponent<Stat>()) s->hp = s->currentHP = 1e30f;
    while (int(battle.enemyList.size()) < stressUnits_ && battle.enemyController)
        battle.enemyController->CreateEnemy();
    std::vector<int> units = FormationUnits(data);
    if (units.empty()) return;
    while (DeployedCount(battle) < stressUnits_) {
        int unit = units[std::uniform_int_distribution<size_t>(0, units.size() - 1)(random_)];
        std::uniform_real_distribution<float> field(-18, 18);
        PlaceUnit(engine, unit, {field(random_), field(random_)});
        ++deployed_;
    }
}

}  // namespace pk::game
