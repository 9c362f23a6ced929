#pragma once
// What a focused input field asks of the platform: text input placed at the field, beginning
// from the field's text. On a desktop that is SDL's input method with its candidate window
// beside the field; in a browser an HTML field over the game's, which brings up a phone's
// on-screen keyboard and its input method. What is typed comes back through engine.input
// (typed text, the composition, or the HTML field's whole text). Thread: main only.
#include <string>

#include "engine/core/math.h"

namespace pk {

class TextInputPlatform {
  public:
    virtual ~TextInputPlatform() = default;
    // field: the field on the screen in pixels, bottom-left origin; characterLimit 0: none.
    virtual void Begin(Rect field, const std::string& text, int characterLimit) = 0;
    virtual void End() = 0;
};

// The platform the fields ask; null (headless runs and tests): none. Returns the one before.
TextInputPlatform* SetTextInputPlatform(TextInputPlatform* platform);
TextInputPlatform* CurrentTextInputPlatform();

}  // namespace pk
