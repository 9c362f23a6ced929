// What the browser test reads of the game: the scene, and a UI object's place and words.
#include <gtest/gtest.h>

#include "engine/render/ui_query.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/render/headless_screen.h"

namespace pk::test {
namespace {

class UiQuery : public HeadlessScreen {};

RectTransform* Place(Engine& e, GameObject* parent, const std::string& name, Rect r) {
    GameObject* o = CreateUIObject(e, name, parent);
    auto* rt = o->GetComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = {r.x, r.y};
    rt->sizeDelta = {r.width, r.height};
    return rt;
}

TEST_F(UiQuery, FindsTheTopmostShownObjectByTheEndOfItsPath) {
    GameObject* canvas = CreateCanvas(*engine);
    // 270x480 pixels show the 1080x1920 canvas at a quarter.
    RectTransform* panel = Place(*engine, canvas, "Panel", {0, 0, 1080, 1920});
    RectTransform* button = Place(*engine, panel->gameObject(), "OK", {100, 200, 400, 120});
    Place(*engine, button->gameObject(), "Label", {0, 0, 400, 120})
        ->gameObject()
        ->AddComponent<Text>()
        ->text = "확인 \"1\"";
    RectTransform* hidden = Place(*engine, canvas, "OK", {0, 0, 40, 40});
    hidden->gameObject()->SetActive(false);
    Draw();

    struct Case {
        std::string path, expected;
    } cases[] = {
        {"OK",
         R"({"scene": "", "rect": [25.0, 400.0, 100.0, 30.0], "children": 1, "alpha": 1.00, "text": "확인 \"1\""})"},
        {"Panel/OK",
         R"({"scene": "", "rect": [25.0, 400.0, 100.0, 30.0], "children": 1, "alpha": 1.00, "text": "확인 \"1\""})"},
        {"Canvas/Panel/OK",
         R"({"scene": "", "rect": [25.0, 400.0, 100.0, 30.0], "children": 1, "alpha": 1.00, "text": "확인 \"1\""})"},
        {"anel/OK", R"({"scene": ""})"},  // whole names only
        {"Missing", R"({"scene": ""})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeUi(*engine, c.path, 1), c.expected) << c.path;
    // In window points: half as many as pixels on a screen of twice the density.
    EXPECT_EQ(
        DescribeUi(*engine, "Panel", 0.5f),
        R"({"scene": "", "rect": [0.0, 0.0, 135.0, 240.0], "children": 1, "alpha": 1.00, "text": "확인 \"1\""})");
    // Faded by a group above it.
    panel->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.25f;
    EXPECT_NE(DescribeUi(*engine, "OK", 1).find("\"alpha\": 0.25"), std::string::npos);
    hidden->gameObject()->SetActive(true);  // drawn later than the panel: on top
    Draw();
    EXPECT_EQ(DescribeUi(*engine, "OK", 1),
              R"({"scene": "", "rect": [0.0, 470.0, 10.0, 10.0], "children": 0, "alpha": 1.00})");
}

}  // namespace
}  // namespace pk::test
