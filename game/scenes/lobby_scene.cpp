/*
 * Builds the whole lobby in one pass, from the canvas down to the panels and the layer for
 * floating text. The builders work through one LobbyParts: each fills in pointers that later ones
 * read, so the order of calls matters. The paged view comes before the pages that fill it, and the
 * quit question after the builders that add to the list of panels. LobbyParts is local and ends
 * with the build; click handlers therefore capture Ref handles and test them before each call.
 */
#include "game/scenes/lobby_scene.h"

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/content/art.h"
#include "game/lobby/lobby_ui_manager.h"
#include "game/lobby/quit_question.h"
#include "game/lobby/unit_menu.h"
#include "game/scenes/lobby_parts.h"
#include "game/scenes/lobby_ui_parts.h"
#include "game/scenes/shell_objects.h"
#include "game/shell/floating_text.h"

namespace pk::game {

using namespace lobby_ui;

// Sets parts.quit, which BuildLobbyScene uses right after the call.
void BuildQuitQuestion(Engine& e, LobbyParts& parts, const std::function<void()>& quit) {
    GameObject* overlay = Overlay(e, "Quit Question", parts.overlays);
    GameObject* box = DialogBox(e, overlay, 860, 520);
    Label(e, "Question", box, At({0.5f, 1}, {0, -150}, {780, 90}), "게임을 종료하시겠습니까?", 52,
          kInk, TextAnchor::MiddleCenter, true);
    // On the canvas, which is always active: the question itself is hidden until asked.
    auto* question = parts.canvas->AddComponent<QuitQuestion>();
    question->questionPanel = overlay;
    question->quit = quit;
    Ref<QuitQuestion> q = question;
    Button* stay = MakeButton(e, "Stay Button", box, At({0.5f, 0}, {-190, 110}, {320, 130}), false,
                              kUiClick, [q] {
                                  if (q) q->OnStayButton();
                              });
    Label(e, "Label", stay->gameObject(), Fill(), "취소", 50, kInk, TextAnchor::MiddleCenter, true);
    Button* leave = MakeButton(e, "Quit Button", box, At({0.5f, 0}, {190, 110}, {320, 130}), true,
                               kUiConfirm, [q] {
                                   if (q) q->OnQuitButton();
                               });
    Label(e, "Label", leave->gameObject(), Fill(), "종료", 50, kInk, TextAnchor::MiddleCenter,
          true);
    parts.quit = question;
}

void BuildLobbyScene(Engine& e, const std::function<void()>& quit) {
    RegisterLoadingUi();
    BuildSoundManager(e);
    e.CreateObject("EventSystem")->AddComponent<EventSystem>();

    LobbyParts parts;
    parts.canvas = CreateCanvas(e, "Canvas");
    parts.canvas->tag = "Canvas";
    parts.canvasRect = parts.canvas->GetComponent<RectTransform>();
    Picture(Box(e, "Backdrop", parts.canvas, Fill()), nullptr, kNight);

    // The screen's own component first: every control's click sound goes through it.
    parts.ui = parts.canvas->AddComponent<LobbyUIManager>();
    Ref<LobbyUIManager> ui = parts.ui;
    SetClickSound([ui](int sound) {
        if (ui) ui->UISoundButton(sound);
    });

    // Made early because the page builders hang their panels on it, then moved to the end below,
    // since the pages and bars made in between would otherwise draw over it.
    parts.overlays = Box(e, "Panels", parts.canvas, Fill());
    BuildPagedView(e, parts);
    BuildShopPage(e, parts);
    BuildStagePage(e, parts);
    BuildUnitPage(e, parts);
    BuildTopBar(e, parts);
    parts.overlays->SetAsLastSibling();
    BuildQuitQuestion(e, parts, quit);
    // Copied in build order, which starts with the shop's purchase panel; the quit question's own
    // overlay is not in the list.
    for (GameObject* panel : parts.panels)
        parts.quit->panels.push_back(panel);
    parts.quit->unitMenu = parts.unitMenu;

    // Placed last, after the panels, so floating text shows over an open panel too.
    GameObject* floating = Box(e, FloatingText::kParentName, parts.canvas, Fill());
    floating->SetAsLastSibling();
}

}  // namespace pk::game
