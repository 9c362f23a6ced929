/*
 * Translates SDL events into calls on the engine's Input, converting positions to bottom-left
 * pixels on the way. Feed picks the conversion by event type, and its result says whether the
 * event was taken as input. Between events it remembers whether the left button is down and which
 * engine number each touching finger has, so moves and releases reach the finger that was pressed.
 * Window sizes must be kept current through SetWindowSize, as the conversions scale by them.
 */
#include "engine/render/sdl_input.h"

#include <SDL.h>

#include <algorithm>

namespace pk {

void SdlInput::SetWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    // A pair with a zero or negative side is ignored and the last good one stays, which also keeps
    // MouseToPixel from dividing by zero.
    if (windowWidth > 0 && windowHeight > 0)
        windowWidth_ = windowWidth, windowHeight_ = windowHeight;
    if (pixelWidth > 0 && pixelHeight > 0) pixelWidth_ = pixelWidth, pixelHeight_ = pixelHeight;
}

Vec2 SdlInput::MouseToPixel(int x, int y) const {
    // With a 540x960 window on 1080x1920 pixels both scales are 2, so the mouse at (0, 0) becomes
    // (1, 1919).
    float sx = float(pixelWidth_) / windowWidth_, sy = float(pixelHeight_) / windowHeight_;
    return {(x + 0.5f) * sx, pixelHeight_ - (y + 0.5f) * sy};
}

Vec2 SdlInput::TouchToPixel(float x, float y) const {
    // On 540x960 pixels a touch at (0.5, 0.25) becomes (270, 720).
    return {x * pixelWidth_, (1 - y) * pixelHeight_};
}

int SdlInput::KeyFromSdl(int32_t keycode) {
    switch (keycode) {
        case SDLK_BACKSPACE:
            return kKeyBackspace;
        case SDLK_TAB:
            return kKeyTab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return kKeyReturn;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // the phone's back button
            return kKeyEscape;
        case SDLK_DELETE:
            return kKeyDelete;
        case SDLK_LEFT:
            return kKeyLeft;
        case SDLK_RIGHT:
            return kKeyRight;
        case SDLK_UP:
            return kKeyUp;
        case SDLK_DOWN:
            return kKeyDown;
        case SDLK_HOME:
            return kKeyHome;
        case SDLK_END:
            return kKeyEnd;
        default:
            break;
    }
    // Relies on both SDL's and the engine's codes for F1 to F12 being consecutive.
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return kKeyF1 + (keycode - SDLK_F1);
    // Printable ASCII keeps its own code as the engine key, with capitals folded to small letters.
    if (keycode >= 32 && keycode < 127) {
        if (keycode >= 'A' && keycode <= 'Z') return keycode - 'A' + 'a';
        return keycode;
    }
    return kKeyUnknown;
}

// Only a finger going down passes create; for moves and lifts an unknown finger gives -1 and the
// event is dropped.
int SdlInput::FingerFor(int64_t sdlFinger, bool create) {
    if (auto it = fingers_.find(sdlFinger); it != fingers_.end()) return it->second;
    if (!create) return -1;
    // With fingers 1 and 3 down, a new one gets 2.
    int id = 1;  // the lowest number not in use
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [id](const auto& entry) { return entry.second == id; }))
        ++id;
    fingers_[sdlFinger] = id;
    return id;
}

bool SdlInput::Feed(const SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            mouse_ = MouseToPixel(e.button.x, e.button.y);
            // A second press without a release between updates the position but does not press the
            // finger again.
            if (!mouseDown_) input.PressFinger(Input::kMouseFinger, mouse_);
            mouseDown_ = true;
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            mouse_ = MouseToPixel(e.motion.x, e.motion.y);
            if (mouseDown_) input.MoveFinger(Input::kMouseFinger, mouse_);
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            mouse_ = MouseToPixel(e.button.x, e.button.y);
            if (mouseDown_) {
                // Moved first, so that the release happens at the final position even if no motion
                // event came before it.
                input.MoveFinger(Input::kMouseFinger, mouse_);
                input.ReleaseFinger(Input::kMouseFinger);
            }
            mouseDown_ = false;
            return true;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            float amount = e.wheel.preciseY;
            // SDL reports flipped scrolling with the opposite sign; negating it gives one
            // direction for both settings.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) amount = -amount;
            // A purely horizontal scroll has no vertical amount and is not taken as input.
            if (amount == 0) return false;
            input.Wheel(MouseToPixel(e.wheel.mouseX, e.wheel.mouseY), amount);
            return true;
        }
        case SDL_FINGERDOWN: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            int id = FingerFor(e.tfinger.fingerId, true);
            input.PressFinger(id, TouchToPixel(e.tfinger.x, e.tfinger.y));
            return true;
        }
        case SDL_FINGERMOTION: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            int id = FingerFor(e.tfinger.fingerId, false);
            if (id < 0) return false;
            input.MoveFinger(id, TouchToPixel(e.tfinger.x, e.tfinger.y));
            return true;
        }
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            int id = FingerFor(e.tfinger.fingerId, false);
            if (id < 0) return false;
            input.MoveFinger(id, TouchToPixel(e.tfinger.x, e.tfinger.y));
            input.ReleaseFinger(id);
            // Erased after the release, which frees the number for the next finger that goes down.
            fingers_.erase(e.tfinger.fingerId);
            return true;
        }
        case SDL_KEYDOWN: {
            int key = KeyFromSdl(e.key.keysym.sym);
            if (key == kKeyUnknown) return false;
            if (e.key.repeat) {
                // Held editing keys repeat as fresh presses; other keys go down once.
                if (key != kKeyBackspace && key != kKeyDelete && key != kKeyLeft &&
                    key != kKeyRight)
                    return true;
                // The key is still down from its earlier press, so it is let go before being
                // pressed again.
                input.ReleaseKey(key);
            }
            input.PressKey(key);
            return true;
        }
        case SDL_KEYUP: {
            int key = KeyFromSdl(e.key.keysym.sym);
            if (key == kKeyUnknown) return false;
            input.ReleaseKey(key);
            return true;
        }
        case SDL_TEXTINPUT:
            // Characters arrive here, separately from key events, so text does not depend on
            // KeyFromSdl knowing the key.
            input.TypeText(e.text.text);
            return true;
        // Text an input method is still composing; it replaces the composition rather than being
        // typed.
        case SDL_TEXTEDITING:
            input.SetComposition(e.edit.text);
            return true;
        default:
            return false;
    }
}

}  // namespace pk
