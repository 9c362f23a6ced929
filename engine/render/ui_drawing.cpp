// The UI pass: every active root canvas in drawing order, each graphic of its draw list as
// the last layout pass placed it. Images are plain rectangles, simple, preserved-aspect,
// nine-slice or filled sprites; texts are wrapped and aligned lines; a focused input field
// gets its caret and an underline under the syllable being composed.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/render/draw_context.h"
#include "engine/scene/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"

namespace pk {

namespace {

Uint8 Byte(float v) {
    return Uint8(std::lround(Clamp01(v) * 255));
}

// A bottom-up pixel rectangle as SDL's top-down one, snapped to whole pixels.
SDL_FRect ToSdl(const Rect& r, const DrawContext& ctx) {
    float l = std::round(r.x), rr = std::round(r.xMax());
    float t = std::round(ctx.Top(r.yMax())), b = std::round(ctx.Top(r.y));
    return {l, t, rr - l, b - t};
}

void FillRect(const Rect& r, Color c, DrawContext& ctx) {
    if (ctx.Fold({r.x, r.y, r.width, r.height, c.r, c.g, c.b, c.a})) return;
    SDL_FRect dst = ToSdl(r, ctx);
    if (dst.w <= 0 || dst.h <= 0) return;
    SDL_SetRenderDrawBlendMode(ctx.sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(ctx.sdl, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    SDL_RenderFillRectF(ctx.sdl, &dst);
}

// Copies a region of a sprite's image (image pixels, y from the top) onto a pixel rectangle.
void CopyRegion(const Sprite& s, SDL_Rect src, const Rect& r, Color tint, DrawContext& ctx) {
    SDL_FRect dst = ToSdl(r, ctx);
    ctx.CopyImage(s.image, src.x, src.y, src.w, src.h, dst.x, dst.y, dst.w, dst.h, tint, false);
}

// Corners keep their size (border pixels times pixels per sprite pixel), edges stretch along
// one axis, the middle along both. Borders shrink evenly when the rectangle is smaller than
// they are.
void DrawSliced(const Sprite& s, const Rect& r, float pixelsPerSpritePixel, Color tint,
                DrawContext& ctx) {
    SDL_FRect dst = ToSdl(r, ctx);
    if (dst.w < 1 || dst.h < 1) return;
    float l = s.borderLeft * pixelsPerSpritePixel, rt = s.borderRight * pixelsPerSpritePixel;
    float b = s.borderBottom * pixelsPerSpritePixel, t = s.borderTop * pixelsPerSpritePixel;
    if (l + rt > dst.w) {
        float k = dst.w / (l + rt);
        l *= k, rt *= k;
    }
    if (b + t > dst.h) {
        float k = dst.h / (b + t);
        b *= k, t *= k;
    }
    Slices target{int(std::lround(l)), int(std::lround(b)), int(std::lround(rt)),
                  int(std::lround(t))};
    target.right = std::min(target.right, int(dst.w) - target.left);
    target.top = std::min(target.top, int(dst.h) - target.bottom);
    Slices source{s.borderLeft, s.borderBottom, s.borderRight, s.borderTop};
    ctx.CopySliced(s.image, s.x, s.y, s.width, s.height, source, dst.x, dst.y, dst.w, dst.h, target,
                   tint);
}

void DrawImage(const Image& image, float canvasScale, DrawContext& ctx) {
    Color c = image.drawColor();
    if (c.a <= 0) return;
    Rect r = image.screenRect();
    SpriteRef sprite = image.activeSprite();
    if (!sprite || !sprite->image) {
        FillRect(image.FilledPart(r), c, ctx);
        return;
    }
    const Sprite& s = *sprite;
    switch (image.type) {
        case Image::Type::Sliced:
            if (s.IsNineSlice()) {
                DrawSliced(s, r, image.sliceScale * canvasScale, c, ctx);
                return;
            }
            break;
        case Image::Type::Filled: {
            Rect part = image.FilledPart(r);
            Rect uv = image.FilledUv();  // fractions of the region, y up
            SDL_Rect src{s.x + int(std::lround(uv.x * s.width)),
                         s.y + int(std::lround((1 - uv.yMax()) * s.height)),
                         int(std::lround(uv.width * s.width)),
                         int(std::lround(uv.height * s.height))};
            CopyRegion(s, src, part, c, ctx);
            return;
        }
        case Image::Type::Simple:
            break;
    }
    if (image.preserveAspect && s.width > 0 && s.height > 0) {
        float k = std::min(r.width / s.width, r.height / s.height);
        Rect fit{0, 0, s.width * k, s.height * k};
        fit.x = r.x + (r.width - fit.width) / 2;
        fit.y = r.y + (r.height - fit.height) / 2;
        r = fit;
    }
    CopyRegion(s, SDL_Rect{s.x, s.y, s.width, s.height}, r, c, ctx);
}

float AlignX(TextAnchor a, const Rect& r, float lineWidth) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft:
            return r.x;
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            return r.x + (r.width - lineWidth) / 2;
        default:
            return r.xMax() - lineWidth;
    }
}

// The top of a block of this height, bottom-up pixels.
float AlignTop(TextAnchor a, const Rect& r, float blockHeight) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::UpperCenter:
        case TextAnchor::UpperRight:
            return r.yMax();
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight:
            return r.y + (r.height + blockHeight) / 2;
        default:
            return r.y + blockHeight;
    }
}

void DrawText(const Text& text, float canvasScale, const InputField* field, double clock,
              DrawContext& ctx) {
    Color c = text.drawColor();
    if ((c.a <= 0 || text.text.empty()) && !field) return;
    Rect r = text.screenRect();
    int pixelSize = std::max(1, int(std::lround(text.fontSize * canvasScale)));
    float wrapWidth = text.wrap && canvasScale > 0 ? r.width / canvasScale : 0;
    // A focused field shows all its text, moved along to keep the caret in its box; any other
    // label shows its text as cut to fit, when it asks for that.
    std::vector<std::string> lines =
        ctx.text.Wrap(field ? text.text : text.ShownText(), text.fontSize, text.bold, wrapWidth);
    const float scroll = field ? std::round(field->textScroll() * canvasScale) : 0;
    // A line a little too wide for its box (the font's rounding of its size at this screen's
    // scale) is drawn a little smaller, inside the box.
    if (!field) {
        int fitted = pixelSize;
        for (const std::string& line : lines)
            fitted = std::min(fitted, ctx.text.FittingSize(line, pixelSize, text.bold, r.width));
        pixelSize = fitted;
    }
    float lineBox = text.fontSize * text.lineSpacing * canvasScale;
    float top = AlignTop(text.alignment, r, lineBox * float(lines.size()));
    if (ctx.fingerprint) {
        ctx.Fold({r.x, r.y, r.width, r.height, double(pixelSize), double(text.alignment),
                  double(text.bold), lineBox, c.r, c.g, c.b, c.a,
                  field ? double(field->caretPosition()) : -1, double(std::fmod(clock, 1.0) < 0.55),
                  double(scroll)},
                 nullptr);
        for (const std::string& line : lines)
            ctx.Fold({double(std::hash<std::string>()(line))});
        if (field) ctx.Fold({double(std::hash<std::string>()(field->composition()))});
        return;
    }
    Uint8 cr = Byte(c.r), cg = Byte(c.g), cb = Byte(c.b), ca = Byte(c.a);
    for (size_t i = 0; i < lines.size(); ++i) {
        TextRenderer::Line line = ctx.text.Render(lines[i], pixelSize, text.bold);
        if (!line.texture) continue;
        float x = std::round(AlignX(text.alignment, r, float(line.width))) - scroll;
        float y = std::round(ctx.Top(top) + lineBox * float(i) + (lineBox - line.height) / 2);
        SDL_SetTextureColorMod(line.texture, cr, cg, cb);
        SDL_SetTextureAlphaMod(line.texture, ca);
        SDL_FRect dst{x, y, float(line.width), float(line.height)};
        SDL_RenderCopyF(ctx.sdl, line.texture, nullptr, &dst);
    }
    if (!field) return;

    // Caret and composition underline on the first line (input fields hold one line).
    const std::string shown = lines.empty() ? std::string() : lines[0];
    std::u32string cps = DecodeUtf8(shown);
    auto widthOf = [&](size_t codePoints) {
        return ctx.text.LineWidth(EncodeUtf8(cps.substr(0, std::min(codePoints, cps.size()))),
                                  pixelSize, text.bold);
    };
    float lineWidth = ctx.text.LineWidth(shown, pixelSize, text.bold);
    float x0 = AlignX(text.alignment, r, lineWidth) - scroll;
    float baseline = top - lineBox;  // bottom of the first line box, bottom-up
    Color ink = c;
    ink.a = std::max(ink.a, 0.8f);
    int compose = Utf8Length(field->composition());
    if (compose > 0) {
        float a = x0 + widthOf(size_t(field->caretPosition()));
        float b = x0 + widthOf(size_t(field->caretPosition() + compose));
        FillRect({a, baseline + lineBox * 0.08f, b - a, std::max(1.0f, pixelSize / 14.0f)}, ink,
                 ctx);
    }
    if (std::fmod(clock, 1.0) < 0.55) {
        float x = x0 + widthOf(size_t(field->displayCaret()));
        float w = std::max(1.0f, std::round(pixelSize / 12.0f));
        FillRect({x, baseline + lineBox * 0.1f, w, lineBox * 0.8f}, ink, ctx);
    }
}

void SetClip(const Graphic& g, DrawContext& ctx, bool& clipping) {
    if (ctx.fingerprint) {
        Rect c = g.isClipped() ? g.clipRect() : Rect{};
        ctx.Fold({double(g.isClipped()), c.x, c.y, c.width, c.height});
        return;
    }
    if (g.isClipped()) {
        SDL_FRect f = ToSdl(g.clipRect(), ctx);
        SDL_Rect clip{int(f.x), int(f.y), std::max(0, int(f.w)), std::max(0, int(f.h))};
        SDL_RenderSetClipRect(ctx.sdl, &clip);
        clipping = true;
    } else if (clipping) {
        SDL_RenderSetClipRect(ctx.sdl, nullptr);
        clipping = false;
    }
}

}  // namespace

void DrawUi(Engine& engine, DrawContext& ctx) {
    // The text component of each focused input field, for its caret.
    std::unordered_map<const Text*, const InputField*> focused;
    for (const InputField* f : engine.FindObjectsOfType<InputField>())
        if (f->isFocused() && f->textComponent) focused[f->textComponent.get()] = f;

    Vec2 screen{float(ctx.width), float(ctx.height)};
    bool clipping = false;
    for (Canvas* canvas : Canvas::ActiveCanvases(engine)) {
        // A canvas made during the frame was laid out before the loop told it the screen size.
        if (canvas->screenSize != screen || !canvas->laidOut()) {
            canvas->screenSize = screen;
            canvas->Layout();
        }
        float scale = canvas->scaleFactor();
        ctx.text.SetLayoutScale(scale);
        for (const Ref<Graphic>& ref : canvas->drawList()) {
            const Graphic* g = ref.get();
            if (!g || !g->isActiveAndEnabled()) continue;
            SetClip(*g, ctx, clipping);
            if (auto* image = dynamic_cast<const Image*>(g)) {
                DrawImage(*image, scale, ctx);
            } else if (auto* text = dynamic_cast<const Text*>(g)) {
                auto it = focused.find(text);
                DrawText(*text, scale, it == focused.end() ? nullptr : it->second,
                         engine.time.unscaledTime, ctx);
            }
        }
    }
    if (clipping && !ctx.fingerprint) SDL_RenderSetClipRect(ctx.sdl, nullptr);
}

}  // namespace pk
