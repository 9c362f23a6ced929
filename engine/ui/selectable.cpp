/*
 * Tracks whether a widget is held and turns that into a normal, pressed or disabled look. The
 * pointer handlers only set two flags, which ApplyVisualState reads later, so a derived class that
 * overrides a handler has to call the base version to keep the look right.
 */
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"

namespace pk {

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::StateOf(gameObject()).interactable;
}

Selectable::State Selectable::currentState() const {
    if (!IsInteractable()) return State::Disabled;
    // Both flags are needed: sliding off a held widget shows Normal, and sliding back shows
    // Pressed again.
    if (pointerDown_ && pointerInside_) return State::Pressed;
    return State::Normal;
}

void Selectable::OnPointerDown(PointerEventData&) {
    pointerDown_ = true;
}
void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
}
void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
}

// A press cut short by disabling would otherwise still count once the widget is enabled again.
void Selectable::OnDisable() {
    pointerDown_ = false;
    pointerInside_ = false;
}

void Selectable::ApplyVisualState(bool groupsInteractable) {
    Graphic* g = targetGraphic.get();
    if (!g) {
        g = GetComponent<Graphic>();
        if (!g) return;
        targetGraphic = g;
    }
    // Repeats the rule of currentState with the group state passed in, so the two must change
    // together.
    State state = !interactable || !groupsInteractable ? State::Disabled
                  : pointerDown_ && pointerInside_     ? State::Pressed
                                                       : State::Normal;
    switch (transition) {
        case Transition::None:
            break;
        case Transition::ColorTint: {
            Color c = state == State::Pressed    ? colors.pressedColor
                      : state == State::Disabled ? colors.disabledColor
                                                 : colors.normalColor;
            float m = colors.colorMultiplier;
            // A multiplier of 2 turns 0.78 into 1.56, which is clamped to 1.
            g->tint = {Clamp01(c.r * m), Clamp01(c.g * m), Clamp01(c.b * m), Clamp01(c.a * m)};
            break;
        }
        case Transition::SpriteSwap:
            if (auto* image = dynamic_cast<Image*>(g))
                image->overrideSprite = state == State::Pressed    ? spriteState.pressedSprite
                                        : state == State::Disabled ? spriteState.disabledSprite
                                                                   : nullptr;
            break;
    }
}

}  // namespace pk
