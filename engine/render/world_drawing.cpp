// The world pass: sprites through the main camera, then lights.
//
// Flipped sprites without rotation are copied from a mirrored texture rather than through
// SDL's flip path: the software renderer flips by rotating a temporary surface, which costs
// many times a plain copy and the battle flips most of its units. Destination rectangles are
// snapped to whole pixels so that pixel art keeps even pixels while it moves.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/draw_context.h"
#include "engine/scene/camera.h"
#include "engine/scene/light2d.h"
#include "engine/scene/sprite_renderer.h"

namespace pk {

namespace {

struct Item {
    const SpriteRenderer* renderer;
    int order;
    float y;
};

// A light's strength in steps this fine counts as a change of the picture.
constexpr float kFlickerSteps = 8;

Uint8 Byte(float v) {
    return Uint8(std::lround(Clamp01(v) * 255));
}

void DrawSprite(const SpriteRenderer& sr, const Camera& camera, float pixelsPerUnit,
                DrawContext& ctx) {
    const Sprite& sprite = *sr.sprite;
    const GameObject* object = sr.gameObject();
    Vec2 scale = object->lossyScale();
    if (scale.x == 0 || scale.y == 0 || sprite.width <= 0 || sprite.height <= 0) return;
    if (sr.color.a <= 0) return;

    // The sprite's rectangle around the object's origin, in world units after scaling.
    Vec2 size = sprite.WorldSize();
    float x0 = (-sprite.pivot.x * size.x + sr.offset.x) * scale.x;
    float x1 = ((1 - sprite.pivot.x) * size.x + sr.offset.x) * scale.x;
    float y0 = (-sprite.pivot.y * size.y + sr.offset.y) * scale.y;
    float y1 = ((1 - sprite.pivot.y) * size.y + sr.offset.y) * scale.y;
    float left = std::min(x0, x1), right = std::max(x0, x1);
    float bottom = std::min(y0, y1), top = std::max(y0, y1);

    Vec2 origin = camera.WorldToScreenPoint(object->position());
    float rotation = object->rotation();
    bool flipX = scale.x < 0, flipY = scale.y < 0;

    // Whole-pixel destination in SDL's top-left coordinates.
    float dl = std::round(origin.x + left * pixelsPerUnit);
    float dr = std::round(origin.x + right * pixelsPerUnit);
    float dt = std::round(ctx.Top(origin.y + top * pixelsPerUnit));
    float db = std::round(ctx.Top(origin.y + bottom * pixelsPerUnit));
    if (dr <= dl || db <= dt) return;

    // Off-screen: the rectangle's circumscribed circle about the origin misses the screen.
    float reach =
        std::sqrt(std::max(left * left, right * right) + std::max(bottom * bottom, top * top)) *
        pixelsPerUnit;
    if (origin.x + reach < 0 || origin.x - reach > ctx.width || origin.y + reach < 0 ||
        origin.y - reach > ctx.height)
        return;

    if (rotation == 0 && !flipY) {
        ctx.CopyImage(sprite.image, sprite.x, sprite.y, sprite.width, sprite.height, dl, dt,
                      dr - dl, db - dt, sr.color, flipX);
        if (sr.flash > 0)
            ctx.CopyImage(sprite.image, sprite.x, sprite.y, sprite.width, sprite.height, dl, dt,
                          dr - dl, db - dt, {1, 1, 1, sr.color.a * std::min(sr.flash, 1.0f)}, flipX,
                          true);
        return;
    }
    if (ctx.Fold({double(sprite.x), double(sprite.y), double(sprite.width), double(sprite.height),
                  dl, dt, dr, db, rotation, double(flipX), double(flipY), sr.color.r, sr.color.g,
                  sr.color.b, sr.color.a},
                 sprite.image.get()))
        return;
    SDL_Texture* texture = ctx.textures.Get(sprite.image);
    if (!texture) return;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, Byte(sr.color.r), Byte(sr.color.g), Byte(sr.color.b));
    SDL_SetTextureAlphaMod(texture, Byte(sr.color.a));
    SDL_FRect dst{dl, dt, dr - dl, db - dt};
    SDL_Rect src{sprite.x, sprite.y, sprite.width, sprite.height};
    SDL_FPoint centre{origin.x - dl, ctx.Top(origin.y) - dt};
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // World rotation is counter-clockwise with y up; SDL turns clockwise with y down.
    SDL_RenderCopyExF(ctx.sdl, texture, &src, &dst, -rotation, &centre, SDL_RendererFlip(flip));
}

void DrawLight(const Light2D& light, const Camera& camera, float pixelsPerUnit, DrawContext& ctx) {
    float strength = light.centreStrength();
    if (strength <= 0 || light.radius <= 0) return;
    Vec2 c = camera.WorldToScreenPoint(light.gameObject()->position());
    float r = light.radius * pixelsPerUnit;
    if (c.x + r < 0 || c.x - r > ctx.width || c.y + r < 0 || c.y - r > ctx.height) return;
    float left = std::round(c.x - r), top = std::round(ctx.Top(c.y + r)), side = std::round(2 * r);
    // A flicker alone is too small a change to draw a frame for.
    if (ctx.Fold({left, top, side, light.color.r, light.color.g, light.color.b,
                  std::floor(strength * kFlickerSteps)}))
        return;
    std::shared_ptr<const PixelImage> image = ctx.glows.falloff();
    Color tint = light.color;
    tint.a = strength;
    if (ctx.prescale) {
        image = ctx.glows.Baked(light.color, strength);
        tint = Color::White();
    }
    ctx.CopyImage(image, 0, 0, image->width, image->height, left, top, side, side, tint, false,
                  true);
}

}  // namespace

void DrawWorld(Engine& engine, DrawContext& ctx) {
    Camera* camera = Camera::main();
    Color bg = camera ? camera->backgroundColor : Color::Black();
    if (!ctx.Fold({bg.r, bg.g, bg.b, double(ctx.width), double(ctx.height)})) {
        SDL_SetRenderDrawBlendMode(ctx.sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(ctx.sdl, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
        SDL_RenderClear(ctx.sdl);
    }
    if (!camera || camera->orthographicSize <= 0) return;
    float pixelsPerUnit = 1 / camera->unitsPerPixel();

    std::vector<Item> items;
    for (const SpriteRenderer* sr : engine.FindObjectsOfType<SpriteRenderer>())
        if (sr->sprite && sr->sprite->image)
            items.push_back({sr, sr->sortingOrder, sr->gameObject()->position().y});
    // Higher order on top; within an order, lower objects (nearer the viewer) on top.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.y > b.y;
    });
    for (const Item& item : items)
        DrawSprite(*item.renderer, *camera, pixelsPerUnit, ctx);

    for (const Light2D* light : engine.FindObjectsOfType<Light2D>())
        DrawLight(*light, *camera, pixelsPerUnit, ctx);
}

}  // namespace pk
