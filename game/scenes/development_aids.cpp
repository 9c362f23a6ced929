/*
 * Adds its objects to the scene being built, with the frame-rate label on a canvas of its own so
 * that its sorting order is independent of the scene's interface.
 */
#include "game/scenes/development_aids.h"

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/scenes/game_scenes.h"
#include "game/shell/fps.h"
#include "game/shell/screen_shot.h"

namespace pk::game {

void AddDevelopmentAids(Engine& e, const LaunchOptions& options) {
    e.CreateObject("ScreenShot")->AddComponent<ScreenShot>();
    if (!options.fps) return;
    GameObject* root = CreateCanvas(e, "FPS");
    auto* canvas = root->GetComponent<Canvas>();
    canvas->sortingOrder = 3000;  // above the loading screen
    // Created before the label, so that as the earlier sibling it is drawn behind the text.
    auto* backing = CreateUIObject(e, "Backing", root)->AddComponent<Image>();
    backing->color = Color::Hex(0x0c0a12, 0.7f);
    // With raycasts off here and on the label, presses reach the controls underneath.
    backing->raycastTarget = false;
    auto* label = CreateUIObject(e, "Label", root)->AddComponent<Text>();
    label->raycastTarget = false;
    auto* fps = root->AddComponent<FPS>();
    fps->canvas = canvas;
    fps->label = label;
    fps->backing = backing;
}

}  // namespace pk::game
