/*
 * Sizes text in canvas units. A measurement goes to the installed function when there is one,
 * otherwise to an estimate that walks the decoded code points once. The installed function is one
 * static shared by every label, so replacing it changes later measurements everywhere.
 */
#include "engine/ui/text.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"
#include "engine/ui/utf8.h"

namespace pk {

namespace {

Text::Measure& Installed() {
    static Text::Measure measure;
    return measure;
}

}  // namespace

void Text::SetMeasure(Measure measure) {
    Installed() = std::move(measure);
}

Vec2 Text::MeasureText(std::string_view utf8, int fontSize, float wrapWidth, bool bold) {
    if (Installed()) return Installed()(utf8, fontSize, wrapWidth, bold);
    return EstimateText(utf8, fontSize, wrapWidth);
}

Vec2 Text::EstimateText(std::string_view utf8, int fontSize, float wrapWidth) {
    if (utf8.empty()) return {0, 0};
    float widest = 0, line = 0;
    int lines = 1;
    for (char32_t c : DecodeUtf8(utf8)) {
        if (c == U'\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
            continue;
        }
        float w = IsWideCodePoint(c) ? float(fontSize) : fontSize * 0.5f;
        // The line > 0 test lets a character wider than wrapWidth stand alone instead of leaving
        // an empty line before it. At size 40 and width 100, three Hangul syllables reach 40, 80,
        // then 120, so the third wraps: {80, 80}.
        if (wrapWidth > 0 && line > 0 && line + w > wrapWidth) {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        }
        line += w;
    }
    widest = std::max(widest, line);
    return {widest, float(lines * fontSize)};
}

Vec2 Text::PreferredSize() const {
    float wrapWidth = 0;
    if (wrap)
        if (RectTransform* rt = rectTransform()) wrapWidth = rt->rect().width;
    Vec2 size = MeasureText(text, fontSize, wrapWidth, bold);
    size.y *= lineSpacing;
    return size;
}

}  // namespace pk
