#pragma once
// The platform's text input for the focused field (engine/ui/text_input.h). On a desktop:
// SDL's text input, started while a field has the focus, with the input method's candidate
// window placed beside the field. In a browser: the page's HTML field over the game's
// (web/text-input.js), which brings up a phone's on-screen keyboard and its input method
// (SDL's browser driver takes text only from key presses); its edits, composition, submit and
// close come back here and go to the engine's input with the frame's other events.
// Headless (no window): nothing. Thread: main only.
#include "engine/core/input.h"
#include "engine/ui/text_input.h"

struct SDL_Window;

namespace pk {

class PlatformTextInput : public TextInputPlatform {
  public:
    explicit PlatformTextInput(SDL_Window* window);
    ~PlatformTextInput() override;

    void Begin(Rect field, const std::string& text, int characterLimit) override;
    void End() override;
    // Once a frame, before the engine steps: what the browser's field did since the last frame.
    void Feed(Input& input);

  private:
    SDL_Window* window_;
    TextInputPlatform* before_;
    bool active_ = false;
};

}  // namespace pk
