#include "game/battle/card_feedback.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/scene/sprite_renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/battle/drag_ui.h"
#include "game/battle/in_game_controller.h"
#include "game/content/art.h"

namespace pk::game {

bool AffordableLook::Affordable() const {
    const InGameController* game = InGameController::Instance.get();
    if (!game) return true;
    if (const DragUI* c = card.get()) return game->ingameGold >= c->cost;
    // The cap raise costs more as the cap grows: with a cap of 5 and a step of 10 it needs 50
    // gold.
    return game->ingameGold >= game->maxUnitCount * InGameController::kUnitPriceStep;
}

void AffordableLook::Start() {
    std::vector<Graphic*> graphics;
    gameObject()->GetComponentsInChildren<Graphic>(graphics, true);
    for (Graphic* g : graphics)
        looks_.push_back({g, g->color});
}

void AffordableLook::LateUpdate() {
    bool grey = !Affordable();
    // Acting only on a flip matters: greying every frame would multiply again, 0.45, then 0.2025,
    // and save the darkened colour as the original.
    if (grey == greyed_) return;
    greyed_ = grey;
    for (Look& look : looks_) {
        Graphic* g = look.graphic.get();
        if (!g) continue;
        if (grey) {
            // The colour is saved again at each greying, so a change made since Start survives.
            // One made while grey is overwritten on return.
            look.colour = g->color;
            g->color = {g->color.r * kGrey, g->color.g * kGrey, g->color.b * kGrey, g->color.a};
        } else {
            g->color = look.colour;
        }
    }
}

void DropGhost::Awake() {
    if (!card) card = GetComponent<DragUI>();
}

SpriteRenderer* DropGhost::ghost() const {
    GameObject* g = ghost_.get();
    return g && g->activeSelf() ? ghostPicture_.get() : nullptr;
}

void DropGhost::LateUpdate() {
    DragUI* c = card.get();
    bool dragging = c && c->isField && c->unitNum != 0 && c->rect &&
                    c->rect->anchoredPosition != Vec2{} && !gameObject()->destroyPending();
    // Over the field the card turns faint, so the ghost under it shows.
    if (!group_) group_ = GetComponent<CanvasGroup>();  // the card makes it in its Awake
    if (CanvasGroup* group = group_.get()) group->alpha = dragging ? kCardAlpha : 1;
    if (!dragging) {
        if (GameObject* g = ghost_.get()) g->SetActive(false);
        return;
    }
    if (!ghost_) {
        GameObject* g = engine().CreateObject("Drop Ghost");
        auto* picture = g->AddComponent<SpriteRenderer>();
        picture->sprite = Art().UnitFrames(c->unitNum, AnimState::Idle)[0];
        picture->sortingOrder = 40;
        ghost_ = g;
        ghostPicture_ = picture;
    }
    GameObject* g = ghost_.get();
    g->SetActive(true);
    Vec2 at = c->DropPoint();
    g->SetPosition(at);
    if (SpriteRenderer* picture = ghostPicture_.get())
        picture->color = c->Refusal(at) ? kRefused : kValid;
}

void DropGhost::OnDestroy() {
    // The ghost is an object of its own, created through the engine, so it is destroyed here along
    // with the card's component.
    if (GameObject* g = ghost_.get()) engine().Destroy(g);
}

}  // namespace pk::game
