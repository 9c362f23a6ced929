// Layout and pointer hit-testing of a 2,000-widget screen: 20 scrolling panels, each a grid of
// 33 cells of a button image, a portrait and a label (1,980 widgets plus the panels).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"

namespace {

using namespace pk;

struct Screen {
    // Declared first because the canvas and event system pointers refer to objects created in this
    // engine.
    Engine engine;
    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
    int widgets = 0;

    Screen() {
        GameObject* root = CreateCanvas(engine);
        canvas = root->GetComponent<Canvas>();
        // No window supplies a size here, so it is set by hand; the pointer positions below assume
        // it.
        canvas->screenSize = {1080, 1920};
        events = engine.CreateObject("EventSystem")->AddComponent<EventSystem>();
        for (int p = 0; p < 20; ++p) {
            GameObject* panel = CreateUIObject(engine, "Panel " + std::to_string(p), root);
            auto* rt = panel->GetComponent<RectTransform>();
            // Four columns by five rows, each panel a quarter wide and a fifth high: panel 6
            // starts at 0.5, 0.2. The negative size delta then leaves a gap of 8 between
            // neighbours.
            rt->anchorMin = {0.05f * (p % 4) * 5, 0.2f * (p / 4)};
            rt->anchorMax = rt->anchorMin + Vec2{0.25f, 0.2f};
            rt->sizeDelta = {-8, -8};
            panel->AddComponent<Image>();
            panel->AddComponent<RectMask>();
            auto* scroll = panel->AddComponent<ScrollRect>();
            GameObject* content = CreateUIObject(engine, "Content", panel);
            auto* crt = content->GetComponent<RectTransform>();
            // The content spans the panel's width and hangs from its top edge, so its 1200 units
            // of height extend downwards.
            crt->anchorMin = {0, 1};
            crt->anchorMax = {1, 1};
            crt->pivot = {0.5f, 1};
            crt->sizeDelta = {0, 1200};
            scroll->content = crt;
            auto* grid = content->AddComponent<GridLayoutGroup>();
            grid->padding = {6, 6, 6, 6};
            grid->cellSize = {80, 100};
            grid->spacing = {6, 6};
            widgets += 2;
            for (int c = 0; c < 33; ++c) {
                GameObject* cell = CreateUIObject(engine, "Cell", content);
                cell->AddComponent<Image>();
                cell->AddComponent<Button>();
                GameObject* portrait = CreateUIObject(engine, "Portrait", cell);
                portrait->GetComponent<RectTransform>()->StretchToParent();
                // The portrait covers the whole cell, so it must let pointers through to the
                // button's image beneath.
                portrait->AddComponent<Image>()->raycastTarget = false;
                GameObject* label = CreateUIObject(engine, "Label", cell);
                label->GetComponent<RectTransform>()->sizeDelta = {80, 30};
                label->AddComponent<Text>()->text = "Lv 10";
                widgets += 3;
            }
        }
        // One step before timing, so first-frame work stays out of the measurement.
        engine.Step(1.0f / 60);
    }
};

// The layout pass and ten hit-tests, as a frame with ten pointers needs.
void BM_LayoutAndHitTest(benchmark::State& state) {
    Screen screen;
    int hits = 0;
    for (auto _ : state) {
        // Layout is called directly, so no engine step is part of this timing.
        screen.canvas->Layout();
        // The points run diagonally from (54, 96) to (927, 1635), so the tests land in different
        // panels.
        for (int i = 0; i < 10; ++i)
            hits += screen.events->RaycastUI({54.0f + 97 * i, 96.0f + 171 * i}) != nullptr;
    }
    // Keeps the compiler from dropping the hit-tests as unused work.
    benchmark::DoNotOptimize(hits);
    state.counters["widgets"] = screen.widgets;
    state.counters["drawn"] = double(screen.canvas->drawList().size());
}
BENCHMARK(BM_LayoutAndHitTest)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// A whole engine frame of the same screen with one finger dragging a panel: event system,
// widget updates, scrolling and the layout pass.
void BM_FrameWithDrag(benchmark::State& state) {
    Screen screen;
    Input& input = screen.engine.input;
    input.PressFinger(1, {100, 200});
    // The press gets a step of its own, so the event system sees the finger go down before it
    // moves.
    screen.engine.Step(1.0f / 60);
    float y = 200;
    for (auto _ : state) {
        // The finger moves 7 a frame from 200 to 907, then jumps back without being lifted, so the
        // drag never ends however many iterations run.
        y = y > 900 ? 200 : y + 7;
        input.MoveFinger(1, {100, y});
        screen.engine.Step(1.0f / 60);
    }
    state.counters["widgets"] = screen.widgets;
}
BENCHMARK(BM_FrameWithDrag)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
