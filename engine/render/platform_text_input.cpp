#include "engine/render/platform_text_input.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pk {

namespace {

#ifdef __EMSCRIPTEN__

// The page's overlay (web/text-input.js) takes CSS pixels from the canvas's top-left corner,
// which are SDL's window points in a browser.
// clang-format off
EM_JS(void, pk_overlay_show, (int x, int y, int w, int h, const char* text, int limit), {
    if (window.pkTextInput) window.pkTextInput.show(x, y, w, h, UTF8ToString(text), limit);
});
EM_JS(void, pk_overlay_hide, (), {
    if (window.pkTextInput) window.pkTextInput.hide();
});
// What the overlay did since the last call, as records "kind\x1ftext\x1fcaret" joined by \x1e,
// written into buffer; records that do not fit wait for the next call. (No backslash escapes
// in here: the body travels as JSON, which knows no \x.)
EM_JS(int, pk_overlay_take, (char* buffer, int size), {
    if (!window.pkTextInput) return 0;
    var out = "";
    while (true) {
        var next = window.pkTextInput.peek();
        if (next === null) break;
        var joined = out ? out + String.fromCharCode(30) + next : next;
        if (lengthBytesUTF8(joined) + 1 > size) break;
        out = joined;
        window.pkTextInput.pop();
    }
    if (!out) return 0;
    stringToUTF8(out, buffer, size);
    return 1;
});
// clang-format on

std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(separator, start);
        parts.push_back(s.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

#endif

}  // namespace

PlatformTextInput::PlatformTextInput(SDL_Window* window)
    : window_(window), before_(SetTextInputPlatform(this)) {
    // SDL starts a desktop's text input at start; here it runs only while a field is focused.
    if (window_ && SDL_IsTextInputActive()) SDL_StopTextInput();
}

PlatformTextInput::~PlatformTextInput() {
    End();
    SetTextInputPlatform(before_);
}

void PlatformTextInput::Begin(Rect field, const std::string& text, int characterLimit) {
    if (!window_) return;
    // From drawable pixels, bottom-left origin, to window points from the top-left.
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (SDL_Renderer* r = SDL_GetRenderer(window_)) SDL_GetRendererOutputSize(r, &pw, &ph);
    float kx = pw > 0 ? float(w) / pw : 1, ky = ph > 0 ? float(h) / ph : 1;
    SDL_Rect rect{int(field.x * kx), int((float(ph) - field.yMax()) * ky), int(field.width * kx),
                  int(field.height * ky)};
    active_ = true;
#ifdef __EMSCRIPTEN__
    pk_overlay_show(rect.x, rect.y, rect.w, rect.h, text.c_str(), characterLimit);
#else
    (void)text;
    (void)characterLimit;
    // Lets the input method place its candidate window beside the field.
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
#endif
}

void PlatformTextInput::End() {
    if (!active_) return;
    active_ = false;
#ifdef __EMSCRIPTEN__
    pk_overlay_hide();
#else
    SDL_StopTextInput();
#endif
}

void PlatformTextInput::Feed(Input& input) {
#ifdef __EMSCRIPTEN__
    if (!window_) return;
    char buffer[4096];
    while (pk_overlay_take(buffer, int(sizeof buffer))) {
        for (const std::string& record : Split(buffer, '\x1e')) {
            std::vector<std::string> f = Split(record, '\x1f');
            const std::string& kind = f[0];
            if (kind == "edit" && f.size() == 3) {
                input.EditText(f[1], std::atoi(f[2].c_str()));
            } else if (kind == "compose" && f.size() >= 2) {
                input.SetComposition(f[1]);
            } else if (kind == "submit") {
                input.PressKey(kKeyReturn);
                input.ReleaseKey(kKeyReturn);
            } else if (kind == "end") {
                input.EndTextEditing();
            }
        }
    }
#else
    (void)input;
#endif
}

}  // namespace pk
