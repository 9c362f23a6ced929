// Floating messages: one object per message under the scene's "Floating Text", gone after
// driftTime, following every scene load.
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
        return out;
    }
    Engine engine;
    FloatingText* floating = nullptr;
    DataController* data = nullptr;
};

TEST_F(FloatingMessages, TwoInOneFrameBothShowAndBothGoAfterDriftTime) {
    data->MakeFloatingText("첫째");
    data->MakeFloatingText("둘째");
    auto labels = Labels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text, "첫째");
    EXPECT_EQ(labels[1]->text, "둘째");
    for (int i = 0; i < 20; ++i)
        engine.Step(0.02f);  // 0.4 s
    EXPECT_EQ(Labels().size(), 2u);
    for (int i = 0; i < 6; ++i)
        engine.Step(0.02f);  // past 0.5 s
    EXPECT_TRUE(Labels().empty());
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
    EXPECT_NE(second, first);
    data->MakeFloatingText("다음 장면");
    ASSERT_EQ(second->children().size(), 1u);
    EXPECT_EQ(DataController::Instance.get(), data) << "kept across the change";
}

}  // namespace
}  // namespace pk::game
