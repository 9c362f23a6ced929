/*
 * Combines nested groups by multiplying alphas and and-ing flags, so a flag turned off above stays
 * off below unless a group starts afresh.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/game_object.h"

namespace pk {

CanvasGroup::State CanvasGroup::Apply(const State& inherited) const {
    State s = ignoreParentGroups ? State{} : inherited;
    s.alpha *= alpha;
    s.interactable = s.interactable && interactable;
    s.blocksRaycasts = s.blocksRaycasts && blocksRaycasts;
    return s;
}

CanvasGroup::State CanvasGroup::StateOf(const GameObject* object) {
    if (!object) return {};
    std::vector<CanvasGroup*> groups = object->GetComponents<CanvasGroup>();
    bool fresh = false;
    for (CanvasGroup* g : groups)
        if (g->enabled() && g->ignoreParentGroups) fresh = true;
    // The recursion reaches the topmost ancestor first and applies groups on the way back down.
    State s = fresh ? State{} : StateOf(object->parent());
    for (CanvasGroup* g : groups)
        if (g->enabled()) s = g->Apply(s);
    return s;
}

}  // namespace pk
