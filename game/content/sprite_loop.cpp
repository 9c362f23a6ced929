/*
 * Adds the frame time to a clock late in each update, then shows the frame that clock falls on
 * through a sprite renderer, an image or both.
 */
#include "game/content/sprite_loop.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/scene/sprite_renderer.h"
#include "engine/ui/graphic.h"

namespace pk::game {

int SpriteLoop::frameIndex() const {
    if (frames.empty() || frameTime <= 0) return 0;
    // With frameTime 0.1, a clock of 0.35 gives 3: of three frames, looping shows 0 and a single
    // run holds 2.
    int f = int(clock / frameTime);
    int n = int(frames.size());
    return loop ? f % n : std::min(f, n - 1);
}

void SpriteLoop::Awake() {
    if (!target) target = GetComponent<SpriteRenderer>();
    if (!image) image = GetComponent<Image>();
    Show();
}

void SpriteLoop::LateUpdate() {
    float dt = engine().time.deltaTime;
    clock += dt;
    if (spin != 0) gameObject()->localRotation += spin * dt;
    Show();
}

void SpriteLoop::Show() {
    if (frames.empty()) return;
    if (SpriteRenderer* r = target.get()) r->sprite = frames[frameIndex()];
    if (Image* i = image.get()) i->sprite = frames[frameIndex()];
}

}  // namespace pk::game
