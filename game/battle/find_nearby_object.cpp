#include "game/battle/find_nearby_object.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "game/battle/in_game_controller.h"

namespace pk::game {

Ref<FindNearbyObject> FindNearbyObject::Instance;

void FindNearbyObject::Awake() {
    Instance = this;
}

void FindNearbyObject::OnDestroy() {
    if (Instance.get() == this) Instance.reset();
}

GameObject* FindNearbyObject::Find(GameObject* searcher, bool isFrendly) {
    InGameController* battle = InGameController::Instance.get();
    if (!battle || !searcher) return nullptr;
    const auto& candidates = isFrendly ? battle->enemyList : battle->friendlyList;
    if (candidates.empty()) return nullptr;
    // One pass for the first minimum gives what a stable sort's first element would.
    Vec2 from = searcher->position();
    GameObject* best = nullptr;
    float bestKey = 0;
    for (const Ref<GameObject>& candidate : candidates) {
        // A unit gone from the scene has no position to rank; it cannot be a target.
        GameObject* o = candidate.get();
        if (!o) continue;
        float key = Distance(from, o->position()) - o->localScale.x / 2;
        if (!best || key < bestKey) {
            best = o;
            bestKey = key;
        }
    }
    return best;
}

}  // namespace pk::game
