#pragma once
// A text label: UTF-8 (Korean included), drawn by the render layer with its font. The UI
// layer loads no fonts; where it needs a text's size it asks the measure function, which the
// render layer installs (SetMeasure). Until then an estimate from the font size is used.
#include <functional>
#include <string>
#include <string_view>

#include "engine/ui/graphic.h"

namespace pk {

class Text : public Graphic {
  public:
    std::string text;   // UTF-8; '\n' breaks lines
    int fontSize = 40;  // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;       // break lines at the rectangle's width; false: overflow
    float lineSpacing = 1;  // line height = fontSize * lineSpacing
    bool bold = false;
    // One line (wrap off) too long for its rectangle is cut and ends in "…".
    bool ellipsis = false;

    // The text as it is drawn: cut with an ellipsis when that is on and it is too long.
    std::string ShownText() const;
    // Size the shown text needs in canvas units: wrapped to this rectangle's width when wrap
    // is on.
    Vec2 PreferredSize() const;

    // Measures UTF-8 text at a font size, wrapped to wrapWidth (<= 0: no wrapping), in canvas
    // units, in the bold face or the regular one (bold glyphs are wider).
    using Measure =
        std::function<Vec2(std::string_view utf8, int fontSize, float wrapWidth, bool bold)>;
    static void SetMeasure(Measure measure);  // empty: back to the estimate
    static Vec2 MeasureText(std::string_view utf8, int fontSize, float wrapWidth,
                            bool bold = false);
    // Whether the game's fonts (both faces) have a glyph for the code point. The render
    // layer installs the check; until then every code point counts as drawable.
    using GlyphCheck = std::function<bool(char32_t)>;
    static void SetGlyphCheck(GlyphCheck check);  // empty: everything counts as drawable
    static bool CanDraw(char32_t c);

    // The estimate: half the font size per narrow (ASCII) character, the full font size per
    // wide one (Hangul, CJK), one font size per line.
    static Vec2 EstimateText(std::string_view utf8, int fontSize, float wrapWidth);
};

}  // namespace pk
