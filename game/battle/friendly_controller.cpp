/*
 * Appends the base to the running battle's friendlyList on request, without checking whether it is
 * already there.
 */
#include "game/battle/friendly_controller.h"

#include "game/battle/in_game_controller.h"

namespace pk::game {

void FriendlyController::AddPlayerInList() {
    if (InGameController* battle = InGameController::Instance.get())
        battle->friendlyList.push_back(player);
}

}  // namespace pk::game
