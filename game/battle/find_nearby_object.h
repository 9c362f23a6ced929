#pragma once
// The scene's shared nearest-target search.
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace pk {
class GameObject;
}

namespace pk::game {

class FindNearbyObject : public Component {
  public:
    static Ref<FindNearbyObject> Instance;

    // The nearest unit of the other side: enemies for a friendly searcher, the friendly list
    // (the base included) for an enemy. Nearness is the distance minus half the candidate's x
    // scale; on equal keys the earlier unit in the list wins. Null when there is none. Units
    // already gone from the scene are passed over.
    GameObject* Find(GameObject* searcher, bool isFrendly);

  protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace pk::game
