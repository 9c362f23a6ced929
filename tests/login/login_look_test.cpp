// The title screen drawn headless at the three screen shapes the game is judged on: every
// control inside the screen, the title inside its banner, the name panel above everything.
// Set PK_LOOK_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/render/app.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"
#include "game/data/refusal_text.h"
#include "game/login/login_manager.h"
#include "tests/login/login_fixture.h"
#include "tests/login/temp_folder.h"
#include "tests/render/headless_screen.h"

namespace pk::game {
namespace {

using platform::Platform;
using LoginLook = testing::LoginTest;

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
           inner.xMax() <= outer.xMax() + 0.5f && inner.yMax() <= outer.yMax() + 0.5f;
}

Rect ScreenRectOf(const Component* c) {
    return c->gameObject()->GetComponent<RectTransform>()->screenRect();
}

TEST_F(LoginLook, EveryControlFitsAtEachScreenShape) {
    const char* keep = std::getenv("PK_LOOK_DIR");
    for (test::ScreenShape shape : test::kJudgedShapes) {
        for (Platform p : {Platform::Desktop, Platform::Android}) {
            std::string name = std::string(platform::PlatformName(p)) + "_" +
                               std::to_string(shape.w) + "x" + std::to_string(shape.h);
            SCOPED_TRACE(name);
            std::string error;
            std::unique_ptr<App> app = test::OpenHeadlessApp(shape.w, shape.h, &error);
            ASSERT_TRUE(app) << error;
            testing::LoginRun run(data, p);
            run.Open();
            const Rect screen{0, 0, float(shape.w), float(shape.h)};
            LoginSceneParts& parts = run.parts();
            std::string dir = keep ? keep : data.path().string();
            // The longest statuses the screen can show: a damaged account file, and the game's
            // own data that cannot be opened, with its usual folder.
            const std::string statuses[] = {
                DevelopmentAccount::kDamagedText,
                std::string(kLocalDataText) + "\n" + "~/.local/share/pixelkeep"};
            for (const std::string& shown : statuses) {
                SCOPED_TRACE(shown);
                parts.statusText->text = shown;
                app->Frame(run.engine(), 1.0f / 60);
                std::vector<const Component*> controls = {parts.startButton, parts.statusText};
                if (parts.guestButton) controls.push_back(parts.guestButton);
                for (const Component* c : controls)
                    EXPECT_TRUE(Inside(ScreenRectOf(c), screen)) << c->gameObject()->name;
                // Wrapped, it stays clear of the start control below it.
                Rect status = ScreenRectOf(parts.statusText);
                float statusBottom =
                    status.yMax() - parts.statusText->PreferredSize().y * (shape.h / 1920.0f);
                EXPECT_GT(statusBottom, ScreenRectOf(parts.startButton).yMax());
                ASSERT_TRUE(app->SaveScreenshot(
                    dir + "/login_status" + std::to_string(&shown - statuses) + "_" + name + ".png",
                    &error));
            }
            GameObject* title = run.engine().Find("Title");
            ASSERT_NE(title, nullptr);
            auto* titleText = title->GetComponent<Text>();
            Rect banner = title->parent()->GetComponent<RectTransform>()->screenRect();
            EXPECT_TRUE(Inside(banner, screen));
            EXPECT_LE(titleText->PreferredSize().x, banner.width / (shape.h / 1920.0f));

            std::string shot = dir + "/login_" + name + ".png";
            ASSERT_TRUE(app->SaveScreenshot(shot, &error)) << error;
            // The gold of the title shows in the banner.
            test::Picture picture = test::LoadPng(shot);
            int gold = 0;
            for (int y = int(banner.y); y < int(banner.yMax()); ++y)
                for (int x = int(banner.x); x < int(banner.xMax()); ++x)
                    gold += test::Near(picture.at(x, y), test::Opaque(0xf8e070), 8) ? 1 : 0;
            EXPECT_GT(gold, shape.w * shape.h / 400);

            // The name panel, with a status line, as a new account sees it.
            parts.statusText->text = LoginManager::kGoogleSignedInText;
            parts.displayNamePanel->SetActive(true);
            parts.inputField->SetText("용사님");
            app->Frame(run.engine(), 1.0f / 60);
            Rect box = run.engine().Find("Box")->GetComponent<RectTransform>()->screenRect();
            EXPECT_TRUE(Inside(box, screen));
            for (const Component* c :
                 std::vector<const Component*>{parts.inputField, parts.confirmButton})
                EXPECT_TRUE(Inside(ScreenRectOf(c), box)) << c->gameObject()->name;
            ASSERT_TRUE(app->SaveScreenshot(dir + "/login_panel_" + name + ".png", &error));
            // The start control is covered: a tap there reaches the panel, not the start.
            GameObject* hit =
                EventSystem::current()->RaycastUI(ScreenRectOf(parts.startButton).center());
            EXPECT_NE(hit, parts.startButton->gameObject());
        }
    }
}

// The panel's name field with a name typed one key at a time, drawn: the pixels it changes.
struct TypedField {
    test::Picture before, after;
    Rect field, box;
};

TypedField TypeIntoField(testing::LoginRun& run, App& app, const std::string& typed,
                         const std::string& dir, const std::string& name) {
    TypedField out;
    LoginSceneParts& parts = run.parts();
    parts.displayNamePanel->SetActive(true);
    app.Frame(run.engine(), 1.0f / 60);
    parts.inputField->ActivateInputField();
    app.Frame(run.engine(), 1.0f / 60);
    std::string error;
    EXPECT_TRUE(app.SaveScreenshot(dir + "/name_empty_" + name + ".png", &error)) << error;
    out.before = test::LoadPng(dir + "/name_empty_" + name + ".png");
    for (char32_t c : DecodeUtf8(typed)) {
        run.engine().input.TypeText(EncodeUtf8(std::u32string(1, c)));
        app.Frame(run.engine(), 1.0f / 60);
    }
    // The caret blinks: a frame at the start of a second shows it.
    run.engine().time.unscaledTime = std::floor(run.engine().time.unscaledTime) + 1;
    app.Frame(run.engine(), 0);
    EXPECT_TRUE(app.SaveScreenshot(dir + "/name_typed_" + name + ".png", &error)) << error;
    out.after = test::LoadPng(dir + "/name_typed_" + name + ".png");
    out.field = ScreenRectOf(parts.inputField);
    out.box = run.engine().Find("Box")->GetComponent<RectTransform>()->screenRect();
    return out;
}

bool Shows(Engine& engine, const std::string& line) {
    for (Text* text : engine.FindObjectsOfType<Text>())
        if (text->isActiveAndEnabled() && text->text == line) return true;
    return false;
}

// A name longer than the limit: the field keeps the text and its caret inside its well, says
// where the limit is, and the rest of the panel is untouched.
TEST_F(LoginLook, ALongNameStaysInTheFieldWhichSaysItsLimit) {
    const std::string longName = "ThisIsAVeryLongPlayerNameThatGoesOnAndOnForFiftySevenChar";
    ASSERT_EQ(longName.size(), 57u);
    for (test::ScreenShape shape : test::kJudgedShapes) {
        const std::string name = std::to_string(shape.w) + "x" + std::to_string(shape.h);
        SCOPED_TRACE(name);
        std::string error;
        std::unique_ptr<App> app = test::OpenHeadlessApp(shape.w, shape.h, &error);
        ASSERT_TRUE(app) << error;
        testing::LoginRun run(data, Platform::Desktop);
        run.Open();
        const char* keep = std::getenv("PK_LOOK_DIR");
        TypedField f = TypeIntoField(run, *app, longName, keep ? keep : data.path().string(), name);
        ASSERT_EQ(f.after.width, shape.w);

        EXPECT_EQ(run.parts().inputField->text(), longName.substr(0, 25));
        EXPECT_TRUE(Shows(run.engine(), "이름은 25자까지 쓸 수 있어요"));
        EXPECT_TRUE(Shows(run.engine(), "25/25"));

        // Beside the field, on its row, nothing changed: no text ran out of it.
        int changed = 0;
        for (int y = int(f.field.y); y < int(f.field.yMax()); ++y)
            for (int x = int(f.field.xMax()) + 1; x < shape.w; ++x)
                changed += f.before.at(x, y) == f.after.at(x, y) ? 0 : 1;
        EXPECT_EQ(changed, 0) << "pixels right of the field";
        // The end of the name and the caret show at the field's right end.
        int inked = 0;
        for (int y = int(f.field.y); y < int(f.field.yMax()); ++y)
            for (int x = int(f.field.x + f.field.width * 0.8f); x < int(f.field.xMax()); ++x)
                inked += f.before.at(x, y) == f.after.at(x, y) ? 0 : 1;
        EXPECT_GT(inked, 0) << "nothing drawn at the field's right end";
    }
}

// The field takes only what the game's fonts draw: emoji are refused with a message, and
// every Hangul form committed (typed, pasted) comes out drawable, single jamo included.
TEST_F(LoginLook, TheNameFieldTakesOnlyWhatTheFontsDraw) {
    std::string error;
    std::unique_ptr<App> app = test::OpenHeadlessApp(540, 960, &error);
    ASSERT_TRUE(app) << error;
    testing::LoginRun run(data, Platform::Desktop);
    run.Open();
    LoginSceneParts& parts = run.parts();
    parts.displayNamePanel->SetActive(true);
    app->Frame(run.engine(), 1.0f / 60);
    struct Case {
        const char* typed;
        const char* kept;
        bool refused;
    } cases[] = {
        {"\U0001F600\U0001F600\U0001F600", "", true},             // three emoji
        {"용사님\U0001F525", "용사님", true},                     // one after a name
        {"ㅋㅋㅋ맨", "ㅋㅋㅋ맨", false},                          // compatibility jamo
        {"\u110F\u110F\u110F맨", "ㅋㅋㅋ맨", false},              // the same decomposed
        {"\u1112\u1161\u11AB\u1100\u1173\u11AF", "한글", false},  // conjoining jamo
        {"Keeper 1", "Keeper 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        parts.inputField->SetText("");
        parts.inputField->ActivateInputField();
        app->Frame(run.engine(), 1.0f / 60);
        run.engine().input.TypeText(c.typed);
        app->Frame(run.engine(), 1.0f / 60);
        EXPECT_EQ(parts.inputField->text(), c.kept);
        EXPECT_EQ(Shows(run.engine(), "이름에 쓸 수 없는 글자는 넣지 않았어요"), c.refused);
        for (char32_t ch : DecodeUtf8(parts.inputField->text()))
            EXPECT_TRUE(Text::CanDraw(ch)) << uint32_t(ch);
        parts.inputField->DeactivateInputField();
    }
}

// A label in a box exactly as wide as its text measures is drawn inside the box at every screen
// shape, although a pixel font rounds its size to its grid differently at each scale.
TEST(TextLook, ALabelThatFitsItsBoxIsDrawnInsideItAtEachShape) {
    struct Line {
        const char* text;
        int fontSize;
        bool bold;
    };
    const Line lines[] = {{"3~25자, 다른 용사와 겹치지 않게", 40, false},
                          {"98765432", 40, true},
                          {"PIXEL KEEP", 120, true},
                          {"이름을 정해 주세요", 66, true},
                          {"다음 웨이브 10초", 38, true}};
    testing::TempFolder folder;
    for (test::ScreenShape shape : test::kJudgedShapes) {
        SCOPED_TRACE(shape.h);
        std::string error;
        std::unique_ptr<App> app = test::OpenHeadlessApp(shape.w, shape.h, &error);
        ASSERT_TRUE(app) << error;
        Engine engine;
        GameObject* root = CreateCanvas(engine);
        auto* back = CreateUIObject(engine, "Back", root)->AddComponent<Image>();
        back->color = Color::Hex(0x101010);
        back->rectTransform()->StretchToParent();
        std::vector<Text*> labels;
        float top = 60;
        for (const Line& line : lines) {
            auto* label = CreateUIObject(engine, line.text, root)->AddComponent<Text>();
            label->text = line.text;
            label->fontSize = line.fontSize;
            label->bold = line.bold;
            label->wrap = false;
            label->alignment = TextAnchor::MiddleCenter;
            RectTransform* rt = label->rectTransform();
            rt->anchorMin = rt->anchorMax = {0.5f, 1};
            rt->pivot = {0.5f, 1};
            rt->anchoredPosition = {0, -top};
            rt->sizeDelta = {Text::MeasureText(line.text, line.fontSize, 0, line.bold).x,
                             line.fontSize * 1.5f};
            top += line.fontSize * 2.0f;
            labels.push_back(label);
        }
        // Boxes sized before anything was drawn, then sized again as a layout that measures
        // every frame sizes them, once the screen's scale is known.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            if (pass == 1)
                for (Text* label : labels)
                    label->rectTransform()->sizeDelta.x =
                        Text::MeasureText(label->text, label->fontSize, 0, label->bold).x;
            app->Frame(engine, 1.0f / 60);
            app->Frame(engine, 1.0f / 60);
            std::string path = folder.Path("text_" + std::to_string(shape.h) + ".png");
            ASSERT_TRUE(app->SaveScreenshot(path, &error)) << error;
            test::Picture picture = test::LoadPng(path);
            for (Text* label : labels) {
                SCOPED_TRACE(label->text);
                Rect box = label->screenRect();
                int inside = 0, outside = 0;
                for (int y = int(box.y); y < int(box.yMax()); ++y)
                    for (int x = 0; x < shape.w; ++x) {
                        if (picture.at(x, y).r < 128) continue;  // the dark background
                        if (x >= int(std::floor(box.x)) && x <= int(std::ceil(box.xMax())))
                            ++inside;
                        else
                            ++outside;
                    }
                EXPECT_GT(inside, 0);
                EXPECT_EQ(outside, 0);
            }
        }
    }
}

}  // namespace
}  // namespace pk::game
