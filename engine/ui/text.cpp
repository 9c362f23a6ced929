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

Text::GlyphCheck& InstalledCheck() {
    static Text::GlyphCheck check;
    return check;
}

constexpr char32_t kEllipsis = U'\u2026';

}  // namespace

void Text::SetMeasure(Measure measure) {
    Installed() = std::move(measure);
}

Vec2 Text::MeasureText(std::string_view utf8, int fontSize, float wrapWidth, bool bold) {
    if (Installed()) return Installed()(utf8, fontSize, wrapWidth, bold);
    return EstimateText(utf8, fontSize, wrapWidth);
}

void Text::SetGlyphCheck(GlyphCheck check) {
    InstalledCheck() = std::move(check);
}

bool Text::CanDraw(char32_t c) {
    return !InstalledCheck() || InstalledCheck()(c);
}

std::string Text::ShownText() const {
    if (!ellipsis || wrap) return text;
    RectTransform* rt = rectTransform();
    if (!rt) return text;
    const float width = rt->rect().width;
    if (MeasureText(text, fontSize, 0, bold).x <= width) return text;
    // The longest start that fits with the ellipsis after it.
    std::u32string u = DecodeUtf8(text);
    size_t lo = 0, hi = u.size();
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        std::u32string cut = u.substr(0, mid) + kEllipsis;
        if (MeasureText(EncodeUtf8(cut), fontSize, 0, bold).x <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    std::u32string cut = u.substr(0, lo);
    while (!cut.empty() && cut.back() == U' ')
        cut.pop_back();
    return EncodeUtf8(cut + kEllipsis);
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
    Vec2 size = MeasureText(ShownText(), fontSize, wrapWidth, bold);
    size.y *= lineSpacing;
    return size;
}

}  // namespace pk
