#include "engine/render/text_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "common/program_folders.h"
#include "engine/core/log.h"
#include "engine/ui/utf8.h"

namespace pk {

namespace {

constexpr const char* kNanumFolder = "/usr/share/fonts/truetype/nanum/";
constexpr int kMaxFontSize = 400;
constexpr int kKeepFrames = 300;       // a line not drawn for this many frames is freed
constexpr size_t kMaxMeasures = 4096;  // measure results kept before starting afresh

// The pixel font's grid: Galmuri11 is drawn on 12 pixels to the em, and reads crisply at
// sizes on half that grid.
constexpr int kPixelFontStep = 6;
constexpr int kPixelFontSmallest = 12;

bool IsPixelFont(const std::string& path) {
    return path.find("Galmuri") != std::string::npos;
}

// fontconfig's file for a pattern, when it names the family asked for (fc-match always
// answers, with some fallback font when the one asked for is missing).
std::string FontconfigMatch(const char* pattern, const char* family) {
    // The pattern is put between single quotes as it is, so it must contain none. The format ends
    // without a newline, which lets the output serve directly as a path.
    std::string command = std::string("fc-match -f '%{file}' '") + pattern + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, pipe))
        out.append(buf, n);
    pclose(pipe);
    if (out.find(family) == std::string::npos || !std::filesystem::exists(out)) return {};
    return out;
}

// The pixel font fetched by scripts/setup: in fonts/ beside the program (the build copies it
// there) or in an installed copy's share/pixelkeep/fonts.
std::string PixelFontInstalled(bool bold) {
    for (const std::string& folder : SharedFileFolders()) {
        std::string path = (std::filesystem::path(folder) / "fonts" /
                            (bold ? "Galmuri11-Bold.ttf" : "Galmuri11.ttf"))
                               .string();
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

// Two syllables stand for the whole script: a font lacking either one is turned down.
bool HasHangul(TTF_Font* font) {
    return TTF_GlyphIsProvided32(font, 0xC131) && TTF_GlyphIsProvided32(font, 0xACF5);  // 성공
}

}  // namespace

std::string TextRenderer::FindHangulFont(bool bold) {
    std::string pixel = PixelFontInstalled(bold);
    if (pixel.empty()) pixel = FontconfigMatch(bold ? "Galmuri11:bold" : "Galmuri11", "Galmuri");
    if (!pixel.empty()) return pixel;
    std::string found = FontconfigMatch(bold ? "NanumGothic:bold" : "NanumGothic", "Nanum");
    if (!found.empty()) return found;
    std::string installed =
        std::string(kNanumFolder) + (bold ? "NanumGothicBold.ttf" : "NanumGothic.ttf");
    if (std::filesystem::exists(installed)) return installed;
    return {};
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::string regularPath, std::string boldPath)
    : renderer_(renderer), regularPath_(std::move(regularPath)), boldPath_(std::move(boldPath)) {
    if (regularPath_.empty()) regularPath_ = FindHangulFont(false);
    if (boldPath_.empty()) boldPath_ = FindHangulFont(true);
    // Without a bold file both weights share one path, and Font recognises this by comparing the
    // paths.
    if (boldPath_.empty()) boldPath_ = regularPath_;
    if (TTF_Init() != 0) {
        error_ = std::string("cannot start SDL2_ttf: ") + TTF_GetError();
        log::Error(error_);
        return;
    }
    ttfInit_ = true;
    // Opened directly so that a bad file gives the one error below, not two.
    TTF_Font* probe = regularPath_.empty() || !std::filesystem::exists(regularPath_)
                          ? nullptr
                          : TTF_OpenFont(regularPath_.c_str(), 24);
    ok_ = probe && HasHangul(probe);
    // Decided by the regular font alone, yet it governs size rounding and smoothing for bold text
    // too.
    pixelFont_ = ok_ && IsPixelFont(regularPath_);
    if (ok_) log::Info("text in " + regularPath_);
    if (probe) TTF_CloseFont(probe);
    if (!ok_) {
        error_ = "no Hangul font found" +
                 (regularPath_.empty() ? std::string() : " (" + regularPath_ + " cannot be used)") +
                 ": install the Debian package fonts-nanum";
        log::Error(error_);
    }
}

// Fonts must be closed before TTF_Quit, and the textures belong to the SDL renderer, so that
// renderer has to outlive this object.
TextRenderer::~TextRenderer() {
    for (auto& [key, cached] : lines_)
        if (cached.line.texture) SDL_DestroyTexture(cached.line.texture);
    for (auto& [key, font] : fonts_)
        TTF_CloseFont(font);
    if (ttfInit_) TTF_Quit();
}

TTF_Font* TextRenderer::Font(int size, bool bold) {
    if (!ok_) return nullptr;
    // Rounds to the nearest multiple of 6, but not below 12: 20 becomes 18, 21 becomes 24 and 8
    // becomes 12. Sizes that round alike share one open font.
    if (pixelFont_)
        size = std::max(kPixelFontSmallest,
                        int(std::lround(float(size) / kPixelFontStep)) * kPixelFontStep);
    size = std::clamp(size, 1, kMaxFontSize);
    auto key = std::make_pair(size, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const std::string& path = bold ? boldPath_ : regularPath_;
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (!font) {
        log::Error("cannot open the font " + path + ": " + TTF_GetError());
        // The failure is cached as well, so it is logged once for this size and weight instead of
        // at every use.
        return fonts_[key] = nullptr;
    }
    // One file serves both weights here, so SDL_ttf thickens the glyphs itself.
    if (bold && boldPath_ == regularPath_) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    return fonts_[key] = font;
}

bool TextRenderer::Provides(char32_t c) {
    for (bool bold : {false, true}) {
        TTF_Font* font = Font(kPixelFontSmallest, bold);
        if (!font || !TTF_GlyphIsProvided32(font, Uint32(c))) return false;
    }
    return true;
}

float TextRenderer::LineWidth(std::string_view line, int fontSize, bool bold) {
    TTF_Font* font = Font(fontSize, bold);
    if (line.empty()) return 0;
    // An estimate of half the font size per code point keeps layout going without a font: ten
    // characters at size 24 measure 120.
    if (!font) return 0.5f * fontSize * Utf8Length(line);
    int w = 0, h = 0;
    TTF_SizeUTF8(font, std::string(line).c_str(), &w, &h);
    return float(w);
}

float TextRenderer::UnitWidth(std::string_view line, int fontSize, bool bold) {
    // With a layout scale set, the line is measured at the pixel size it maps to and the width
    // divided back into layout units. Size 10 at scale 1.5 is measured at 15, and 90 pixels there
    // count as 60 units. Glyph widths do not grow evenly with size, so scaling a width taken at
    // size 10 could differ from this.
    if (layoutScale_ <= 0) return LineWidth(line, fontSize, bold);
    int pixelSize = std::max(1, int(std::lround(fontSize * layoutScale_)));
    return LineWidth(line, pixelSize, bold) / layoutScale_;
}

// Part of the wrap and measure keys, so a result found at one layout scale is not returned at
// another.
std::string TextRenderer::ScaleKey() const {
    return "@" + std::to_string(layoutScale_);
}

int TextRenderer::LineHeight(int fontSize, bool bold) {
    TTF_Font* font = Font(fontSize, bold);
    return font ? TTF_FontHeight(font) : fontSize;
}

// Steps the size down a pixel at a time until the line fits, giving up at three quarters of the
// size asked for.
int TextRenderer::FittingSize(std::string_view line, int pixelSize, bool bold, float maxWidth) {
    std::string key = std::to_string(pixelSize) + (bold ? "b" : "r") +
                      std::to_string(int(std::floor(maxWidth))) + "|" + std::string(line);
    if (auto it = fittingSizes_.find(key); it != fittingSizes_.end()) return it->second;
    if (fittingSizes_.size() >= kMaxMeasures) fittingSizes_.clear();
    // Integer division rounds down: 40 may shrink to 30, and 13 to 9.
    const int smallest = std::max(1, pixelSize * 3 / 4);
    int size = pixelSize;
    while (size > smallest && LineWidth(line, size, bold) > maxWidth)
        --size;
    // If even the smallest size is too wide, shrinking gains nothing and the full size is
    // returned.
    if (LineWidth(line, size, bold) > maxWidth) size = pixelSize;
    fittingSizes_[key] = size;
    return size;
}

std::vector<std::string> TextRenderer::Wrap(std::string_view utf8, int fontSize, bool bold,
                                            float wrapWidth) {
    // Text with nothing to break is returned as one line, without a cache entry.
    if (wrapWidth <= 0 && utf8.find('\n') == std::string_view::npos) return {std::string(utf8)};
    std::string key = std::to_string(fontSize) + (bold ? "b" : "r") + std::to_string(wrapWidth) +
                      ScaleKey() + "|" + std::string(utf8);
    if (auto it = wraps_.find(key); it != wraps_.end()) return it->second;
    if (wraps_.size() >= kMaxMeasures) wraps_.clear();
    std::vector<std::string> lines;
    size_t start = 0;
    // One pass per stretch between newlines. An empty stretch still yields a line, so "a" followed
    // by a newline gives two lines, the second empty.
    while (true) {
        size_t end = utf8.find('\n', start);
        std::string_view paragraph = utf8.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (wrapWidth <= 0) {
            lines.emplace_back(paragraph);
        } else {
            std::string line;
            size_t pos = 0;
            // The position may equal the length: after a trailing space this takes one more, empty
            // word, which keeps that space on the line if it fits.
            while (pos <= paragraph.size()) {
                size_t space = paragraph.find(' ', pos);
                std::string_view word = paragraph.substr(
                    pos, space == std::string_view::npos ? std::string_view::npos : space - pos);
                std::string candidate =
                    line.empty() ? std::string(word) : line + " " + std::string(word);
                // An empty line accepts any word, even one too wide; the loop below then breaks it
                // up.
                if (line.empty() || UnitWidth(candidate, fontSize, bold) <= wrapWidth) {
                    line = std::move(candidate);
                } else {
                    lines.push_back(std::move(line));
                    line = std::string(word);
                }
                // A word wider than the line on its own breaks between code points.
                while (UnitWidth(line, fontSize, bold) > wrapWidth && Utf8Length(line) > 1) {
                    std::u32string cps = DecodeUtf8(line);
                    // At least one code point is taken each time, so the loop ends even when a
                    // single glyph is wider than the line.
                    size_t fit = 1;
                    while (fit < cps.size() && UnitWidth(EncodeUtf8(cps.substr(0, fit + 1)),
                                                         fontSize, bold) <= wrapWidth)
                        ++fit;
                    lines.push_back(EncodeUtf8(cps.substr(0, fit)));
                    // The rest stays as the current line, and the next word may still join it.
                    line = EncodeUtf8(cps.substr(fit));
                }
                if (space == std::string_view::npos) break;
                pos = space + 1;
            }
            lines.push_back(std::move(line));
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    wraps_[key] = lines;
    return lines;
}

Vec2 TextRenderer::Measure(std::string_view utf8, int fontSize, float wrapWidth, bool bold) {
    std::string key = std::to_string(fontSize) + (bold ? "b" : "r") + std::to_string(wrapWidth) +
                      ScaleKey() + "|" + std::string(utf8);
    if (auto it = measures_.find(key); it != measures_.end()) return it->second;
    if (measures_.size() >= kMaxMeasures) measures_.clear();
    std::vector<std::string> lines = Wrap(utf8, fontSize, bold, wrapWidth);
    float width = 0;
    for (const std::string& line : lines)
        width = std::max(width, UnitWidth(line, fontSize, bold));
    // Height counts the font size per line, not the font's own line height: three lines at size 20
    // are 60 high.
    Vec2 size{width, float(lines.size()) * fontSize};
    measures_[key] = size;
    return size;
}

// The returned texture stays owned by the cache. Callers must not destroy it or keep it across
// frames, since EndFrame may free it.
TextRenderer::Line TextRenderer::Render(std::string_view line, int pixelSize, bool bold) {
    if (line.empty() || !renderer_) return {};
    std::string key = std::to_string(pixelSize) + (bold ? "b|" : "r|") + std::string(line);
    if (auto it = lines_.find(key); it != lines_.end()) {
        // Marks the line as used in this frame, which holds off its removal in EndFrame.
        it->second.lastUsed = frame_;
        return it->second.line;
    }
    Line out;
    if (TTF_Font* font = Font(pixelSize, bold)) {
        // The pixel font keeps its hard edges: no smoothing.
        SDL_Color white{255, 255, 255, 255};
        SDL_Surface* surface = pixelFont_
                                   ? TTF_RenderUTF8_Solid(font, std::string(line).c_str(), white)
                                   : TTF_RenderUTF8_Blended(font, std::string(line).c_str(), white);
        if (surface) {
            out.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            out.width = surface->w;
            out.height = surface->h;
            SDL_FreeSurface(surface);
            if (out.texture) SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
        }
    }
    // Stored even when rendering failed, so a failing line is not tried again on every frame.
    lines_[key] = {out, frame_};
    return out;
}

void TextRenderer::EndFrame() {
    ++frame_;
    // The cache is searched once in 60 frames. A line last used in frame 10 survives the search at
    // 300, being 290 frames old, and is freed at 360.
    if (frame_ % 60 != 0) return;
    for (auto it = lines_.begin(); it != lines_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.line.texture) SDL_DestroyTexture(it->second.line.texture);
            // erase returns the next entry, so the loop steps forward itself only when it keeps
            // one.
            it = lines_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace pk
