#pragma once
// A button: a click (press and release over it without a drag) runs onClick while it is
// interactable.
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace pk {

class Button : public Selectable, public IPointerClickHandler {
  public:
    UiEvent<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    // Clicks from code, as a player's click would (nothing when not interactable).
    void Press();
};

}  // namespace pk
