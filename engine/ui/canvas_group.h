#pragma once
// A canvas group acts on its object and everything under it: alpha multiplies the alpha of
// every graphic below (nested groups multiply too), interactable false makes every
// selectable below non-interactable, blocksRaycasts false lets pointers pass through
// everything below. ignoreParentGroups starts afresh from this group.
#include "engine/ui/ui_behaviour.h"

namespace pk {

class GameObject;

class CanvasGroup : public UIBehaviour {
  public:
    struct State {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };

    CanvasGroup() : UIBehaviour(kCanvasGroup) {}

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // This group applied on top of what the groups above hand down.
    State Apply(const State& inherited) const;
    // The combined state of every enabled group on the object and its ancestors, now.
    static State StateOf(const GameObject* object);
};

}  // namespace pk
