#pragma once
// Text through SDL2_ttf with a Hangul-capable font: the pixel font Galmuri where it is there
// (in fonts/ beside the program, as the build copies it, in an installed copy's
// share/pixelkeep/fonts, or known to fontconfig), otherwise NanumGothic from the Debian
// package fonts-nanum. The pixel font is drawn unsmoothed at sizes
// on its pixel grid (the nearest multiple of 6 pixels, 12 at least).
// Layout (wrapping, measuring) works at the requested font size in canvas units, so a text
// breaks its lines the same way at every window size; drawing renders each line at the
// pixel size the canvas scale gives. Rendered lines are kept as textures and reused while
// they are drawn; a line not drawn for a while is freed. Thread: main only.
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/math.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace pk {

class TextRenderer {
  public:
    // The font files to use; empty: look them up (FindHangulFont). renderer may be null for
    // measuring only.
    explicit TextRenderer(SDL_Renderer* renderer, std::string regularPath = {},
                          std::string boldPath = {});
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // A font file with Hangul glyphs: Galmuri beside the program or through fontconfig, then
    // fontconfig's match for NanumGothic, then that package's installed path. Empty when none
    // exists.
    static std::string FindHangulFont(bool bold);

    // False when no usable font was found; error() then says which package to install.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::string& fontPath() const { return regularPath_; }

    // Lines of the text at fontSize, broken at '\n' and, when wrapWidth > 0, between words
    // (or inside a word longer than the width).
    std::vector<std::string> Wrap(std::string_view utf8, int fontSize, bool bold, float wrapWidth);
    // Pixels per canvas unit of the screen being drawn (0: not known yet). Measuring and
    // wrapping then take each line's width at the pixel size it is drawn at, divided back into
    // canvas units: a pixel font rounds that size to its grid, differently at each scale.
    void SetLayoutScale(float pixelsPerUnit) { layoutScale_ = pixelsPerUnit; }
    // Width and height in units of the font size (height: one font size per line).
    Vec2 Measure(std::string_view utf8, int fontSize, float wrapWidth, bool bold = false);
    float LineWidth(std::string_view line, int fontSize, bool bold);
    // Whether both faces have a glyph of their own for the code point.
    bool Provides(char32_t c);
    int LineHeight(int fontSize, bool bold);  // the font's own height of a rendered line
    // The largest pixel size, at most pixelSize and at least three quarters of it, at which
    // the line is no wider than maxWidth pixels; pixelSize itself when none is (a line far too
    // long for its box is drawn as laid out, not shrunk out of sight). The pixel font rounds
    // every size to its grid, so a line laid out to fit its box can come out a few pixels
    // wider at a screen's scale.
    int FittingSize(std::string_view line, int pixelSize, bool bold, float maxWidth);

    struct Line {
        SDL_Texture* texture = nullptr;  // white; tint with colour and alpha modulation
        int width = 0, height = 0;
    };
    // One line rendered at a pixel size; an empty line gives no texture.
    Line Render(std::string_view line, int pixelSize, bool bold);

    // Frees lines not drawn for a while. Called once per drawn frame.
    void EndFrame();
    int cachedLines() const { return int(lines_.size()); }

  private:
    TTF_Font* Font(int size, bool bold);
    // A line's width in canvas units, as drawn at the layout scale.
    float UnitWidth(std::string_view line, int fontSize, bool bold);
    std::string ScaleKey() const;

    SDL_Renderer* renderer_;
    std::string regularPath_, boldPath_;
    bool ok_ = false;
    bool ttfInit_ = false;
    bool pixelFont_ = false;
    std::string error_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    struct CachedLine {
        Line line;
        int lastUsed = 0;
    };
    std::unordered_map<std::string, CachedLine> lines_;
    std::unordered_map<std::string, Vec2> measures_;
    std::unordered_map<std::string, std::vector<std::string>> wraps_;
    std::unordered_map<std::string, int> fittingSizes_;
    int frame_ = 0;
    float layoutScale_ = 0;
};

}  // namespace pk
