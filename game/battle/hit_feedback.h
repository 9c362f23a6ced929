#pragma once
// What a fight looks like, and nothing more: a unit's picture flashes when its hit points
// drop, a puff of dust rises where it falls, and a picture with a damaged look (the keep's)
// shows it below half its hit points. It only reads the battle, so a battle ends the same
// with or without it.
#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace pk {
class SpriteRenderer;
}

namespace pk::game {

class Stat;
class Unit;

class HitFeedback : public Component {
  public:
    static constexpr bool kOnlyLooks = true;
    static constexpr float kFlashSeconds = 0.15f;
    static constexpr float kPuffFrameSeconds = 0.07f;

    Ref<SpriteRenderer> picture;  // the picture that flashes; the first below this object
    SpriteRef damagedSprite;      // shown below half the hit points, if set
    float flashSeconds = kFlashSeconds;

    // How strong the flash is now, 0..1 (the HUD flashes the keep's bar with it).
    float flash() const;
    bool puffed() const { return puffed_; }

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    void Puff();

    Ref<Stat> stat_;
    Ref<Unit> unit_;
    SpriteRef normalSprite_;
    float lastHP_ = -1;
    float flashLeft_ = 0;
    bool puffed_ = false;
};

}  // namespace pk::game
