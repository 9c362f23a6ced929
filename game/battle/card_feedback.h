#pragma once
// How a card and the cap raise show what the player can do now. A card the player cannot pay
// for, or the cap raise when its price is out of reach, is greyed; while a card is dragged over
// the field a ghost of its unit stands where it would land, pale when the drop would place it
// and red when it would be refused, and the card itself turns faint so that the ghost shows. Only
// looks: it never changes the battle.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace pk {
class CanvasGroup;
class Graphic;
class SpriteRenderer;
}  // namespace pk

namespace pk::game {

class DragUI;

// Greys every graphic under its object while its price cannot be paid.
class AffordableLook : public Component {
  public:
    static constexpr bool kOnlyLooks = true;
    static constexpr float kGrey = 0.45f;  // colour kept when greyed

    Ref<DragUI> card;  // the price is the card's cost; without a card, the cap raise's
    bool greyed() const { return greyed_; }
    // Whether the price can be paid now.
    bool Affordable() const;

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    struct Look {
        Ref<Graphic> graphic;
        Color colour;
    };
    std::vector<Look> looks_;
    bool greyed_ = false;
};

// The ghost of a dragged card's unit on the field.
class DropGhost : public Component {
  public:
    static constexpr bool kOnlyLooks = true;
    static constexpr float kAlpha = 0.6f;
    static constexpr float kCardAlpha = 0.3f;  // the dragged card's, over the field
    static constexpr Color kValid{1, 1, 1, kAlpha};
    static constexpr Color kRefused{1, 0.3f, 0.3f, kAlpha};

    Ref<DragUI> card;  // on the same object when not set
    // The ghost's picture while it shows, else null.
    SpriteRenderer* ghost() const;

  protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    Ref<GameObject> ghost_;
    Ref<SpriteRenderer> ghostPicture_;
    Ref<CanvasGroup> group_;  // on the same object
};

}  // namespace pk::game
