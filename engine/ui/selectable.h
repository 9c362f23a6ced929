#pragma once
// Base of the widgets a player operates (button, slider, scroll bar, input field): the
// interactable switch and the visual states. The state is applied to targetGraphic (the
// graphic on the same object when not set) by the layout pass at the end of every frame: a
// colour tint, or a sprite swap on an Image.
#include "engine/core/assets.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_behaviour.h"

namespace pk {

class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  public:
    enum class Transition { None, ColorTint, SpriteSwap };
    enum class State { Normal, Pressed, Disabled };
    struct ColorBlock {
        Color normalColor = Color::White();
        Color pressedColor{0.78f, 0.78f, 0.78f, 1};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
        float colorMultiplier = 1;
    };
    struct SpriteState {
        SpriteRef pressedSprite;
        SpriteRef disabledSprite;
    };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;
    ColorBlock colors;
    SpriteState spriteState;

    // Its own switch and every canvas group above it.
    bool IsInteractable() const;
    // Pressed while a finger that went down on it is over it.
    State currentState() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    // The layout pass: shows the state, with the canvas groups' interactable handed down.
    void ApplyVisualState(bool groupsInteractable);

  protected:
    explicit Selectable(unsigned kinds = 0) : UIBehaviour(kinds | kSelectable) {}
    void OnDisable() override;

    bool pointerDown_ = false;
    bool pointerInside_ = false;
};

}  // namespace pk
