// One headless 540 x 960 battle-like frame drawn in software: 480 walking units with four
// animation frames each (half of them flipped), 20 turning projectiles, a torch light, an HP
// bar over every unit, and the battle HUD (top bar with labels and values that change every
// frame, buttons, a card panel). Each iteration is one full frame: engine step (updates,
// physics steps, UI layout) and drawing. Reports the median and 99th percentile frame time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/app.h"
#include "engine/scene/camera.h"
#include "engine/scene/light2d.h"
#include "engine/scene/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

using namespace pk;

// Indices below kUnits become units and the 20 after them projectiles, all made in one loop.
constexpr int kUnits = 480, kProjectiles = 20;
constexpr float kViewSize = 16;  // the battle's opening zoom

// A 4 x 4 sheet of 32 x 32 frames: a figure with an outline, some shading, transparent around.
std::shared_ptr<PixelImage> MakeSheet() {
    auto sheet = std::make_shared<PixelImage>(128, 128);
    for (int f = 0; f < 16; ++f) {
        int ox = (f % 4) * 32, oy = (f / 4) * 32;
        // The span varies with the frame number so that the frames differ: frame 0 fills columns 8
        // to 23, frame 5 only columns 9 to 21.
        for (int y = 4; y < 30; ++y)
            for (int x = 8 + (f % 2); x < 24 - (f % 3); ++x) {
                bool edge = x == 8 || x == 23 || y == 4 || y == 29;
                // The shade runs from 90 to 132 in diagonal stripes that shift with each frame, so
                // it and its half both fit in a byte.
                uint8_t shade = uint8_t(90 + 6 * ((x + y + f) % 8));
                sheet->at(ox + x, oy + y) =
                    edge ? Rgba8{20, 16, 30, 255} : Rgba8{shade, uint8_t(shade / 2), 60, 255};
            }
    }
    return sheet;
}

// Cuts one cell out of the sheet without copying pixels; cells count row by row, so frame 6 starts
// at x 64, y 32. At 16 pixels per unit a cell is 2 world units wide.
SpriteRef Region(const std::shared_ptr<PixelImage>& sheet, int frame) {
    auto s = std::make_shared<Sprite>();
    s->image = sheet;
    s->x = (frame % 4) * 32;
    s->y = (frame / 4) * 32;
    s->width = s->height = 32;
    s->pivot = {0.5f, 0.1f};
    s->pixelsPerUnit = 16;
    return s;
}

SpriteRef Panel(Rgba8 fill, Rgba8 border) {
    auto image = std::make_shared<PixelImage>(12, 12, fill);
    // One pass paints all four one-pixel edges, corners included.
    for (int i = 0; i < 12; ++i)
        image->at(i, 0) = image->at(i, 11) = image->at(0, i) = image->at(11, i) = border;
    // The sprite is copied so that the 3-pixel slicing borders are set on an object of its own.
    auto s = std::make_shared<Sprite>(*MakeSprite("panel", image, 25));
    s->borderLeft = s->borderRight = s->borderTop = s->borderBottom = 3;
    return s;
}

// Walks in a small circle, cycles its frames and keeps its HP bar over its head.
class Walker : public Component {
  public:
    // Must hold at least one sprite before the first update, which takes an index modulo the size.
    // A single sprite marks a projectile.
    std::vector<SpriteRef> frames;
    Vec2 centre;
    float phase = 0;
    // Set together with the fill for units and left unset for projectiles; Update tests only this
    // one before it uses both.
    Ref<RectTransform> bar;
    Ref<Image> fill;

  protected:
    void Update() override {
        // The phase shifts each walker along the same motion, so they don't all change frame or
        // turn at once.
        float t = float(engine().time.time) + phase;
        Vec2 p = centre + Vec2{std::cos(t), std::sin(t)} * 0.8f;
        gameObject()->SetPosition(p);
        // Projectiles turn by 90 per second of game time; anything with several frames stays
        // upright.
        gameObject()->SetRotation(frames.size() == 1 ? t * 90 : 0);
        auto* sr = GetComponent<SpriteRenderer>();
        // Eight frames a second: t = 1.3 gives 10, which is frame 2 of 4. The time must not be
        // negative, as it is cast to an unsigned index.
        sr->sprite = frames[size_t(t * 8) % frames.size()];
        if (bar) {
            // Without a main camera the bar stays where it was, but its fill still changes.
            if (Camera* cam = Camera::main())
                bar->SetScreenPosition(cam->WorldToScreenPoint(p) + Vec2{0, 70});
            // The sine is mapped from -1..1 to 0..1, so each bar runs from empty to full and back.
            fill->fillAmount = 0.5f + 0.5f * std::sin(t);
        }
    }
};

// Both anchors sit on one point of the parent, so the size delta is the object's own size and
// doesn't stretch with the parent.
GameObject* UiObject(Engine& e, GameObject* parent, Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject* o = CreateUIObject(e, "ui", parent);
    auto* rt = o->GetComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return o;
}

Text* Label(Engine& e, GameObject* parent, Vec2 anchor, Vec2 position, const std::string& s,
            int size) {
    Text* t = UiObject(e, parent, anchor, position, {260, 90})->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->alignment = TextAnchor::MiddleCenter;
    return t;
}

class HudClock : public Component {
  public:
    // Needs four texts, in the order of the HUD's names, before the first update, which indexes
    // them unchecked.
    std::vector<Ref<Text>> values;

  protected:
    void Update() override {
        // Driven by the frame count, not by measured time, so a run shows the same texts at any
        // speed. The first two change every frame, the clock every 60 and the last every 7.
        int frame = engine().time.frameCount;
        values[0]->text = std::to_string(50 + frame % 400);
        values[1]->text = std::to_string(frame % 5) + "/4";
        int s = frame / 60;
        // Seconds below 10 get a leading zero: frame 3900 is 65 seconds and shows as 1:05.
        values[2]->text =
            std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
        values[3]->text = std::to_string(frame / 7);
    }
};

void BuildScene(Engine& e) {
    GameObject* camObject = e.CreateObject("Main Camera");
    camObject->AddComponent<Camera>()->orthographicSize = kViewSize;

    auto sheet = MakeSheet();
    GameObject* canvas = CreateCanvas(e);
    SpriteRef barFrame = Panel({30, 20, 20, 255}, {10, 8, 8, 255});
    auto barFill =
        MakeSprite("fill", std::make_shared<PixelImage>(8, 2, Rgba8{80, 220, 90, 255}), 25);

    Random& rng = e.random;
    // Half the visible width for a 540 x 960 screen: 16 * 540 / 960 = 9 units, so walkers are
    // centred inside the view.
    float halfW = kViewSize * 540.0f / 960.0f;
    for (int i = 0; i < kUnits + kProjectiles; ++i) {
        bool projectile = i >= kUnits;
        GameObject* o = e.CreateObject(projectile ? "arrow" : "unit");
        auto* sr = o->AddComponent<SpriteRenderer>();
        auto* w = o->AddComponent<Walker>();
        // Each kind owns one row of the sheet: kind 2 plays cells 8 to 11.
        int kind = i % 4;
        if (projectile) {
            w->frames = {Region(sheet, 15)};
        } else {
            for (int f = 0; f < 4; ++f)
                w->frames.push_back(Region(sheet, kind * 4 + f));
        }
        sr->sprite = w->frames[0];
        // Flipping follows the parity of the index, and so does the kind: kinds 1 and 3 are always
        // mirrored, 0 and 2 never.
        if (i % 2) o->localScale = {-1, 1};
        w->centre = {rng.Range(-halfW, halfW), rng.Range(-kViewSize, kViewSize)};
        w->phase = rng.Range(0.0f, 6.28f);
        if (!projectile) {
            // Bars hang directly from the canvas because Update places them by screen position;
            // the fill is the bar's child and moves with it.
            GameObject* bar = UiObject(e, canvas, {0.5f, 0.5f}, {}, {90, 16});
            auto* frame = bar->AddComponent<Image>();
            frame->sprite = barFrame;
            frame->type = Image::Type::Sliced;
            GameObject* fillObject = UiObject(e, bar, {0.5f, 0.5f}, {}, {84, 10});
            auto* fill = fillObject->AddComponent<Image>();
            fill->sprite = barFill;
            // Filled mode makes the fillAmount set by Walker decide how much of the bar shows.
            fill->type = Image::Type::Filled;
            w->bar = bar->GetComponent<RectTransform>();
            w->fill = fill;
        }
    }
    GameObject* torch = e.CreateObject("torch");
    auto* light = torch->AddComponent<Light2D>();
    light->radius = 6;
    light->intensity = 4.5f;

    // The HUD: a top bar of four labelled values, two buttons, a card panel of four cards.
    SpriteRef panel = Panel({44, 40, 60, 255}, {16, 14, 24, 255});
    SpriteRef button = Panel({60, 110, 200, 255}, {20, 30, 60, 255});
    SpriteRef card = Panel({120, 80, 40, 255}, {40, 24, 12, 255});
    GameObject* top = UiObject(e, canvas, {0.5f, 1}, {0, -90}, {1060, 160});
    auto* topImage = top->AddComponent<Image>();
    topImage->sprite = panel;
    topImage->type = Image::Type::Sliced;
    // The clock is attached before its texts exist; that works because no frame runs until the
    // whole scene is built.
    auto* clock = top->AddComponent<HudClock>();
    const char* names[] = {"마나", "유닛", "시간", "처치"};
    for (int i = 0; i < 4; ++i) {
        // Columns are 260 apart and centred: -390, -130, 130 and 390.
        float x = -390 + 260.0f * i;
        Label(e, top, {0.5f, 0.5f}, {x, 40}, names[i], 36);
        // The order of these calls ties each value to its name, as HudClock addresses them by
        // index.
        clock->values.push_back(Label(e, top, {0.5f, 0.5f}, {x, -25}, "0", 56));
    }
    for (int i = 0; i < 2; ++i) {
        // The first button is anchored to the top left corner and the second to the top right,
        // with mirrored offsets.
        GameObject* b =
            UiObject(e, canvas, {i ? 1.0f : 0.0f, 1}, {i ? -180.0f : 180.0f, -250}, {300, 100});
        auto* img = b->AddComponent<Image>();
        img->sprite = button;
        img->type = Image::Type::Sliced;
        Label(e, b, {0.5f, 0.5f}, {}, i ? "유닛 +1" : "나가기", 44);
    }
    GameObject* cards = UiObject(e, canvas, {0.5f, 0}, {0, 180}, {1080, 360});
    auto* cardsImage = cards->AddComponent<Image>();
    cardsImage->sprite = panel;
    cardsImage->type = Image::Type::Sliced;
    for (int i = 0; i < 4; ++i) {
        GameObject* c = UiObject(e, cards, {0.5f, 0.5f}, {-390 + 260.0f * i, 0}, {220, 300});
        auto* ci = c->AddComponent<Image>();
        ci->sprite = card;
        ci->type = Image::Type::Sliced;
        auto* portrait = UiObject(e, c, {0.5f, 0.5f}, {0, 30}, {160, 160})->AddComponent<Image>();
        // Cells 0, 4, 8 and 12: the first walking frame of each kind.
        portrait->sprite = Region(sheet, i * 4);
        Label(e, c, {0.5f, 0.5f}, {0, -100}, std::to_string(20 + 5 * i), 48);
    }
}

void BM_RenderFrame(benchmark::State& state) {
    log::SetStderr(false);
    AppOptions options;
    options.headless = true;
    App app(options);
    if (!app.Open()) {
        state.SkipWithError("cannot open the headless screen");
        return;
    }
    Engine engine;
    BuildScene(engine);
    for (int i = 0; i < 30; ++i)  // warm the caches
        app.Frame(engine, 1.0f / 60);
    std::vector<double> frame, step, draw;
    for (auto _ : state) {
        app.Frame(engine, 1.0f / 60);
        step.push_back(app.lastStepSeconds() * 1000);
        draw.push_back(app.lastDrawSeconds() * 1000);
        // The sum of the two parts, so work in Frame outside the step and the drawing is missing
        // from these counters, though the benchmark's own time includes it.
        frame.push_back(step.back() + draw.back());
    }
    // Takes its list by value, so sorting leaves the samples in order. The list must not be empty;
    // with 600 samples, 0.99 picks index 594.
    auto percentile = [](std::vector<double> v, double q) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(double(v.size()) * q))];
    };
    state.counters["median_ms"] = percentile(frame, 0.5);
    state.counters["p99_ms"] = percentile(frame, 0.99);
    state.counters["step_median_ms"] = percentile(step, 0.5);
    state.counters["draw_median_ms"] = percentile(draw, 0.5);
}
// The fixed count gives the 99th percentile enough samples: five lie above the one picked.
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
