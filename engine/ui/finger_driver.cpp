/*
 * Feeds finger presses, moves and releases into engine.input and steps the engine after each, so
 * every event gets at least one frame. Tap and Drag are sequences of the single-event calls.
 */
#include "engine/ui/finger_driver.h"

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"

namespace pk {

void FingerDriver::Press(int finger, Vec2 pixel) {
    engine_.input.PressFinger(finger, pixel);
    Frames(1);
}

void FingerDriver::MoveTo(int finger, Vec2 pixel) {
    engine_.input.MoveFinger(finger, pixel);
    Frames(1);
}

void FingerDriver::Release(int finger) {
    engine_.input.ReleaseFinger(finger);
    Frames(1);
}

void FingerDriver::Tap(int finger, Vec2 pixel) {
    Press(finger, pixel);
    Release(finger);
}

void FingerDriver::Drag(int finger, Vec2 from, Vec2 to, int moves) {
    Press(finger, from);
    // With moves = 4 the finger stops at 1/4, 2/4, 3/4 and exactly at to; with 0 it is released at
    // from.
    for (int i = 1; i <= moves; ++i)
        MoveTo(finger, from + (to - from) * (float(i) / moves));
    Release(finger);
}

void FingerDriver::Frames(int count) {
    for (int i = 0; i < count; ++i)
        engine_.Step(frameSeconds_);
}

Vec2 FingerDriver::CenterOf(const RectTransform& rect) {
    return rect.screenRect().center();
}

}  // namespace pk
