#pragma once
// Holds the base for a control that puts it into the friendly list; the battle controller
// already does that itself when the battle starts.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace pk::game {

class FriendlyController : public Component {
  public:
    Ref<GameObject> player;  // scene-set: the base

    void AddPlayerInList();
};

}  // namespace pk::game
