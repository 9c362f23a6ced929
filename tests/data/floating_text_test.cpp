// Floating messages: one message at a time under the scene's "Floating Text", gone after
// driftTime, on a banner that fits its text, following every scene load.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/data/data_controller.h"
#include "game/shell/floating_text.h"

namespace pk::game {
namespace {

// Messages are made through the data controller on a bare engine with two small scenes, and the
// tests then look at the objects that appear. The controller hands the text to its FloatingText
// component, which builds a banner from the template below and puts it under the current scene's
// parent object. A replaced banner leaves the tree only when a frame is stepped, so the tests tell
// objects waiting for removal from live ones. Time passes only through Step, which makes the
// lifetimes exact.
Template MessageTemplate() {
    return Template{"Message", [](Engine& e) {
                        GameObject* o = CreateUIObject(e, "Message", nullptr);
                        o->AddComponent<FloatingTextMotion>();
                        CreateUIObject(e, "Label", o)->AddComponent<Text>();
                        return o;
                    }};
}

class FloatingMessages : public ::testing::Test {
  protected:
    void SetUp() override {
        log::SetStderr(false);
        // Both scenes carry the parent object under the same name, so a message has a place to go
        // after either one loads.
        for (const char* scene : {"One", "Two"})
            engine.scenes.Register(scene, [](Engine& e) {
                GameObject* canvas = CreateCanvas(e, "Canvas");
                CreateUIObject(e, FloatingText::kParentName, canvas);
            });
        GameObject* o = engine.CreateObject("DataController");
        floating = o->AddComponent<FloatingText>();
        floating->textTemplate = MessageTemplate();
        floating->driftTime = 0.5f;
        data = o->AddComponent<DataController>();
        data->floatingText = floating;
        engine.scenes.LoadScene("One");
        engine.Step(0.02f);
    }
    std::vector<Text*> Labels() {
        std::vector<Text*> out;
        if (GameObject* parent = engine.Find(FloatingText::kParentName))
            parent->GetComponentsInChildren<Text>(out);
        // A replaced message stays in the tree until the next frame. The pending mark is read on
        // the label's parent, the message object, because that is what gets destroyed.
        std::erase_if(out, [](Text* t) { return t->gameObject()->parent()->destroyPending(); });
        return out;
    }
    Engine engine;
    FloatingText* floating = nullptr;
    DataController* data = nullptr;
};

TEST_F(FloatingMessages, ANewMessageReplacesTheOneShowingAndGoesAfterDriftTime) {
    data->MakeFloatingText("첫째");
    engine.Step(0.02f);
    data->MakeFloatingText("둘째");
    auto labels = Labels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->text, "둘째");
    engine.Step(0.02f);
    GameObject* parent = engine.Find(FloatingText::kParentName);
    // This counts the raw children, including those waiting for removal, so it holds only after
    // the step above.
    ASSERT_EQ(parent->children().size(), 1u) << "the first banner is gone, not stacked";
    for (int i = 0; i < 20; ++i)
        engine.Step(0.02f);  // 0.42 s
    EXPECT_EQ(Labels().size(), 1u);
    // Seven more hundredths would not be enough: the message has been up for 0.42 s, and these six
    // frames bring it to 27 × 0.02 = 0.54 s, past the drift time of 0.5 s.
    for (int i = 0; i < 6; ++i)
        engine.Step(0.02f);  // past 0.5 s
    EXPECT_TRUE(Labels().empty());
}

TEST_F(FloatingMessages, TheBannerFitsItsTextOnOneLine) {
    struct Case {
        std::string text;
        bool shrinks;
        bool cut;
    };
    // The cases climb through the fallbacks: the text fits as it is, then the font shrinks, and at
    // last the text is also cut. The 60 wide letters make sure that shrinking alone cannot be
    // enough.
    const Case cases[] = {
        {"짧다", false, false},
        {"유닛이 가득 찼어요! 강화가 필요해요!", false, false},
        {"서버에 연결할 수 없어요. 잠시 후 다시 시도해 주세요", true, false},
        {std::string(60, 'W') + " 아주 긴 메시지가 화면 폭을 넘어갑니다", true, true},
    };
    for (const Case& c : cases) {
        data->MakeFloatingText(c.text);
        Text* label = Labels().at(0);
        auto* motion = label->gameObject()->parent()->GetComponent<FloatingTextMotion>();
        auto* banner = motion->GetComponent<RectTransform>();
        float textWidth = Text::MeasureText(label->text, label->fontSize, 0, label->bold).x;
        EXPECT_FALSE(label->wrap) << c.text;
        // Padding counts on both sides, and one unit of slack allows for rounding.
        EXPECT_LE(textWidth + 2 * motion->padding, banner->sizeDelta.x + 1) << c.text;
        EXPECT_LE(banner->sizeDelta.x, motion->maxWidth) << c.text;
        EXPECT_GE(banner->sizeDelta.x, motion->minWidth) << c.text;
        EXPECT_EQ(label->fontSize < 40, c.shrinks) << c.text;  // 40: the label's own size
        EXPECT_EQ(label->text != c.text, c.cut) << c.text;
        engine.Step(0.02f);
    }
}

TEST_F(FloatingMessages, EmptyMessageStillMakesItsObject) {
    data->MakeFloatingText("");
    auto labels = Labels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->text, "");
}

TEST_F(FloatingMessages, FollowTheSceneLoadedLast) {
    GameObject* first = floating->parentObject.get();
    ASSERT_NE(first, nullptr);
    engine.scenes.LoadScene("Two");
    engine.Step(0.02f);
    GameObject* second = floating->parentObject.get();
    ASSERT_NE(second, nullptr);
    // The first parent went with its scene, so the old pointer is only compared here and not
    // followed.
    EXPECT_NE(second, first);
    data->MakeFloatingText("다음 장면");
    // The message must land under the new scene's parent, which had no children before.
    ASSERT_EQ(second->children().size(), 1u);
    EXPECT_EQ(DataController::Instance.get(), data) << "kept across the change";
}

}  // namespace
}  // namespace pk::game
