#pragma once
// The reveal screen: while it shows, every object tagged "Canvas" (the screen behind it) is
// hidden. The box plays from the screen's template for one second; then the unit's figure
// (only a picture: no behaviour, stats or body), its name, two effects and the close button
// appear. Closing brings the hidden screen back and, in the battle, goes to the lobby.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace pk {
class GameObject;
class Text;
}  // namespace pk

namespace pk::game {

class RandomBoxUI : public Component {
  public:
    static constexpr float kRevealDelay = 1;  // seconds of box before the unit

    int unitNum = 0;
    // Scene-set, hidden until the unit shows.
    Ref<GameObject> fx1;
    Ref<GameObject> fx2;
    Ref<GameObject> closeButton;  // bound to OnCloseButton
    Ref<Text> unitNameText;       // its object is shown with the unit
    // Under the name: "NEW!" for a unit the player did not own before, otherwise the spare
    // copies toward the next upgrade.
    Ref<Text> ownedText;
    static constexpr const char* kNewText = "NEW!";
    // Scene-set look of the figure: its scale, where its feet stand, and how far its sprites are
    // raised in drawing order, so that it stands in front of the screen's backdrop and effects.
    float figureScale = 1;
    Vec2 figureOffset;
    int figureSortingOrder = 0;

    std::string scene;  // the scene that was active when the reveal started
    std::vector<Ref<GameObject>> otherCanvas;

    void StartRandomBoxUI(int unitNumber);
    void UnitGenerator();
    void OnCloseButton();

    // The figure made by UnitGenerator, or null before it.
    GameObject* figure() const { return figure_.get(); }

  private:
    Ref<GameObject> figure_;
    std::string ownedLine_;
};

}  // namespace pk::game
