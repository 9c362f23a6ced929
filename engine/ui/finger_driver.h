#pragma once
// Drives numbered fingers through engine.input and steps the engine a frame after each
// event, as the platform's real touches would arrive: for tests and scripted runs.
#include "engine/core/math.h"

namespace pk {

class Engine;
class RectTransform;

class FingerDriver {
  public:
    explicit FingerDriver(Engine& engine, float frameSeconds = 1.0f / 60)
        : engine_(engine), frameSeconds_(frameSeconds) {}

    void Press(int finger, Vec2 pixel);
    void MoveTo(int finger, Vec2 pixel);
    void Release(int finger);
    // Press and release at one spot.
    void Tap(int finger, Vec2 pixel);
    // Press at from, `moves` even steps to `to` (one frame each), then release.
    void Drag(int finger, Vec2 from, Vec2 to, int moves);
    void Frames(int count);

    // The centre of a UI object's rectangle in pixels, as last laid out.
    static Vec2 CenterOf(const RectTransform& rect);

  private:
    Engine& engine_;
    float frameSeconds_;
};

}  // namespace pk
