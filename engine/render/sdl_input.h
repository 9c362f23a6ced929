#pragma once
// Turns SDL's pointer, touch, wheel, key and text events into engine input. SDL reports the
// mouse in window points from the top-left and touches as fractions of the window; the
// engine wants drawable pixels from the bottom-left with y up. The left mouse button acts as
// finger 0; touch fingers get the numbers 1, 2, ... while they are down. Mouse events that
// SDL synthesises from touches (and touches from the mouse) are dropped, so one contact is
// never two fingers. Thread: main only.
#include <cstdint>
#include <map>

#include "engine/core/input.h"
#include "engine/core/math.h"

union SDL_Event;

namespace pk {

class SdlInput {
  public:
    // The window's size in points and its drawable's size in pixels (they differ on
    // high-density screens).
    void SetWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

    // Feeds one event to input; false when the event is not input.
    bool Feed(const SDL_Event& event, Input& input);

    // A mouse position (window points, top-left origin) as a pixel centre, bottom-left origin.
    Vec2 MouseToPixel(int x, int y) const;
    // A touch position (0..1 of the window, top-left origin) in pixels, bottom-left origin.
    Vec2 TouchToPixel(float x, float y) const;
    // The engine key for an SDL key code, kKeyUnknown for keys the game does not read.
    static int KeyFromSdl(int32_t keycode);

    int fingersDown() const { return int(fingers_.size()) + (mouseDown_ ? 1 : 0); }

  private:
    int FingerFor(int64_t sdlFinger, bool create);

    int windowWidth_ = 540, windowHeight_ = 960;
    int pixelWidth_ = 540, pixelHeight_ = 960;
    std::map<int64_t, int> fingers_;  // SDL finger id -> engine finger number
    bool mouseDown_ = false;
    Vec2 mouse_;
};

}  // namespace pk
