#pragma once
// The deployment panel at the bottom of the battle screen: one unit card per slot, each drawn
// from the formation. A card dropped on the field becomes a unit there (see DragUI).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/template.h"

namespace pk {
class GameObject;
}

namespace pk::game {

class DragUI;

class HeroPanelUI : public Component {
  public:
    // Scene-set.
    Template HeroImageTemplate;               // the card: an image carrying a DragUI
    std::vector<Ref<GameObject>> backImages;  // the card slots, in panel order
    Ref<GameObject> playerParent;             // "Player Team": deployed units live under it

    // Makes a new card in the slot.
    DragUI* LoadHeroUI(GameObject* slot);
    // Whether CreateHero can make this kind: it has a template.
    bool CanCreateHero(int unitNum) const;
    // Makes a deployed unit of this kind at the world point; null for an unknown unit.
    GameObject* CreateHero(Vec2 world, int unitNum);

  protected:
    void Start() override;
};

}  // namespace pk::game
