/*
 * Polls the back key every frame and lets Ask undo one thing per press, with the quit question as
 * the last resort. Each branch returns after its step, so one press never closes two things.
 */
#include "game/lobby/quit_question.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/lobby/unit_menu.h"

namespace pk::game {

void QuitQuestion::Update() {
    if (engine().input.GetKeyDown(kKeyEscape)) Ask();
}

void QuitQuestion::Ask() {
    if (questionPanel && questionPanel->activeSelf()) {
        OnStayButton();
        return;
    }
    // The slots answer only while the menu waits for one.
    if (UnitMenu* menu = unitMenu.get();
        menu && menu->selectedButton[0] && menu->selectedButton[0]->interactable) {
        menu->EndSelection();
        return;
    }
    // With two listed panels open, the first press closes the later one and the next press the
    // earlier. A panel under a hidden parent does not use up a press.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        if (GameObject* panel = it->get(); panel && panel->activeInHierarchy()) {
            panel->SetActive(false);
            return;
        }
    if (questionPanel) questionPanel->SetActive(true);
}

void QuitQuestion::OnQuitButton() {
    log::Info("Quit from the lobby");
    if (quit) quit();
}

void QuitQuestion::OnStayButton() {
    if (questionPanel) questionPanel->SetActive(false);
}

}  // namespace pk::game
