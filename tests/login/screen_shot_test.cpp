// The S-key screenshot aid on a real headless screen: the file, its folder, its name, and the
// two warnings of a failed save.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "game/shell/screen_shot.h"
#include "tests/login/temp_folder.h"
#include "tests/render/headless_screen.h"

namespace pk::game {
namespace {

namespace fs = std::filesystem;

class ScreenShotKey : public test::HeadlessScreen {
  protected:
    void SetUp() override {
        HeadlessScreen::SetUp();
        setenv("PIXELKEEP_DATA_DIR", data.path().c_str(), 1);
        previous = log::SetCapture([this](log::Level level, std::string_view line) {
            lines.emplace_back(level, std::string(line));
        });
        MakeCamera({0, 0}, 5, Color::Hex(0x204060));
        shot = engine->CreateObject("ScreenShot")->AddComponent<ScreenShot>();
    }
    void TearDown() override {
        log::SetCapture(previous);
        unsetenv("PIXELKEEP_DATA_DIR");
        HeadlessScreen::TearDown();
    }
    // Presses S, runs the frame that captures, then frames until the save is reported.
    void PressS() {
        size_t before = lines.size();
        engine->input.PressKey('s');
        app->Frame(*engine, 1.0f / 60);
        engine->input.ReleaseKey('s');
        EXPECT_TRUE(FramesUntil([&] { return Reported(before); }));
    }
    // A save or its failure logged since the first `from` lines.
    bool Reported(size_t from) const {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].second.rfind("Screen Shot Save", 0) == 0) return true;
        return false;
    }
    bool Logged(log::Level level, const std::string& line) const {
        for (const auto& [l, text] : lines)
            if (l == level && text == line) return true;
        return false;
    }

    testing::TempFolder data;
    ScreenShot* shot = nullptr;
    std::vector<std::pair<log::Level, std::string>> lines;
    log::Capture previous;
};

TEST_F(ScreenShotKey, WritesA24BitPngInANewFolderNamedByTheTime) {
    fs::path folder = data.path() / "ScreenShots";
    // The folder must not exist yet, or the test could not show that the first save creates it.
    ASSERT_FALSE(fs::exists(folder));
    PressS();

    ASSERT_FALSE(shot->lastSavedPath.empty());
    fs::path file(shot->lastSavedPath);
    EXPECT_EQ(file.parent_path(), folder);
    EXPECT_TRUE(
        std::regex_match(file.filename().string(), std::regex(R"(MyScreenShot_\d{4}_\d{6}\.png)")))
        << file;
    test::Picture p = test::LoadPng(file.string());
    EXPECT_EQ(p.width, kWidth);
    EXPECT_EQ(p.height, kHeight);
    EXPECT_EQ(p.bitsPerPixel, 24);
    EXPECT_EQ(p.at(10, 10), test::Opaque(0x204060));
    EXPECT_TRUE(Logged(log::Level::Info, "Screen Shot Saved : " + file.string()));

    // The folder is reused; nothing else is made in it.
    fs::remove(file);
    // The name is no finer than a second. With the first file removed, the folder ends up with one
    // file whether or not both presses fall in the same second.
    PressS();
    EXPECT_TRUE(fs::exists(shot->lastSavedPath));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(ScreenShotKey, NameFollowsTheLocalTime) {
    // PathAt goes by local time while timegm below reads its fields as UTC; setting the zone to
    // UTC makes the two agree on any machine. tzset makes the C library take up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    std::tm moment{};
    // tm_year counts from 1900 and tm_mon from zero. The year does not show up in the expected
    // name.
    moment.tm_year = 2026 - 1900;
    moment.tm_mon = 6;  // July
    moment.tm_mday = 3;
    moment.tm_hour = 14;
    moment.tm_min = 5;
    moment.tm_sec = 9;
    std::time_t t = timegm(&moment);
    // Month, day, hour, minute and second are padded to two digits each: 3 July, 14:05:09 becomes
    // 0703_140509.
    EXPECT_EQ(shot->PathAt(t),
              (data.path() / "ScreenShots" / "MyScreenShot_0703_140509.png").string());
    shot->fileName = "Keep";
    shot->extName = "PNG";
    EXPECT_EQ(shot->PathAt(t), (data.path() / "ScreenShots" / "Keep_0703_140509.PNG").string());
    unsetenv("TZ");
    tzset();
}

TEST_F(ScreenShotKey, FailedSaveIsTwoWarningsAndTheGameGoesOn) {
    PressS();
    std::string earlier = shot->lastSavedPath;
    ASSERT_FALSE(earlier.empty());

    // A file where the folder should be.
    testing::TempFolder::Write((data.path() / "Blocked").string(), "x");
    shot->folderName = "Blocked";
    lines.clear();
    std::string path = shot->TotalPath();
    PressS();

    std::vector<std::string> warnings;
    for (const auto& [level, text] : lines)
        if (level == log::Level::Warning) warnings.push_back(text);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].rfind("Screen Shot Save Failed : " + shot->FolderPath() + "/", 0), 0u)
        << warnings[0] << " vs " << path;
    EXPECT_FALSE(warnings[1].empty());
    EXPECT_EQ(shot->lastSavedPath, earlier);
}

TEST_F(ScreenShotKey, SIsTextWhileANameIsTyped) {
    engine->CreateObject("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvas = CreateCanvas(*engine, "Canvas");
    auto* field = CreateUIObject(*engine, "Input", canvas)->AddComponent<InputField>();
    EventSystem::current()->SetSelectedObject(field->gameObject());
    field->ActivateInputField();
    app->Frame(*engine, 1.0f / 60);
    ASSERT_TRUE(EventSystem::current()->wantsTextInput());

    engine->input.PressKey('s');
    app->Frame(*engine, 1.0f / 60);
    engine->input.ReleaseKey('s');
    app->Frame(*engine, 1.0f / 60);
    EXPECT_TRUE(shot->lastSavedPath.empty());
    EXPECT_FALSE(fs::exists(data.path() / "ScreenShots"));
}

}  // namespace
}  // namespace pk::game
