/*
 * Watches a unit's Stat and Unit from the outside and turns changes into visuals. LateUpdate
 * compares the hit points with those of the previous frame, so it needs no call from the code that
 * deals damage. Several hits within one frame make a single flash.
 */
#include "game/battle/hit_feedback.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/scene/sprite_renderer.h"
#include "game/battle/stat.h"
#include "game/battle/unit.h"
#include "game/content/art.h"
#include "game/content/sprite_loop.h"

namespace pk::game {

void HitFeedback::Awake() {
    stat_ = GetComponent<Stat>();
    unit_ = GetComponent<Unit>();
    if (!picture) picture = gameObject()->GetComponentInChildren<SpriteRenderer>(true);
    if (picture) normalSprite_ = picture->sprite;
}

float HitFeedback::flash() const {
    return flashSeconds > 0 ? std::clamp(flashLeft_ / flashSeconds, 0.0f, 1.0f) : 0;
}

void HitFeedback::LateUpdate() {
    Stat* stat = stat_.get();
    if (!stat) return;
    // lastHP_ starts at -1, so the first frame only records the hit points and cannot flash.
    if (lastHP_ >= 0 && stat->currentHP < lastHP_) flashLeft_ = flashSeconds;
    lastHP_ = stat->currentHP;
    // Runs in the same frame as the hit: with 0.15 seconds and a 0.03 second frame the first
    // strength drawn is 0.8.
    flashLeft_ = std::max(0.0f, flashLeft_ - engine().time.deltaTime);
    if (SpriteRenderer* r = picture.get()) {
        r->flash = flash();
        // Chosen anew each frame, so healing back to half restores the normal picture: of 100 hit
        // points, 49 shows damage and 50 does not.
        if (damagedSprite && normalSprite_)
            r->sprite = stat->currentHP < stat->hp / 2 ? damagedSprite : normalSprite_;
    }
    if (!puffed_ && unit_ && unit_->state == UnitState::death) Puff();
}

void HitFeedback::Puff() {
    // Set even when there are no frames, so a death is handled once.
    puffed_ = true;
    const auto& frames = Art().fxPuff;
    if (frames.empty()) return;
    // A scene object of its own, so that it outlives the unit's corpse.
    GameObject* puff = engine().CreateObject("Puff");
    puff->SetPosition(gameObject()->position());
    auto* sprite = puff->AddComponent<SpriteRenderer>();
    sprite->sprite = frames[0];
    sprite->sortingOrder = 30;
    auto* loop = puff->AddComponent<SpriteLoop>();
    loop->frames = frames;
    loop->frameTime = kPuffFrameSeconds;
    loop->loop = false;
    // Lives exactly as long as its frames play: 6 frames last 0.42 seconds.
    engine().Destroy(puff, kPuffFrameSeconds * float(frames.size()));
}

}  // namespace pk::game
