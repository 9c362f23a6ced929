#include "tests/lobby/lobby_screen.h"

#include <chrono>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "apps/shared/game_backend.h"
#include "engine/ui/canvas.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/lobby_scene.h"
#include "tests/support/launch_wait.h"

namespace pk::game::testing {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60;

AppOptions LobbyScreen::Options(int width, int height) {
    AppOptions o;
    o.headless = true;
    o.width = width;
    o.height = height;
    o.sound = false;
    return o;
}

LobbyScreen::LobbyScreen(int width, int height)
    : dir_(fs::temp_directory_path() /
           ("pixelkeep-lobby-" + std::to_string(::getpid()) + "-" + std::to_string(width))),
      app_(Options(width, height)),
      engine_(EngineConfig{5, ""}) {
    fs::create_directories(dir_);
    // A backend file of its own: tests running at once would otherwise share the launch
    // account, and each login ends the oldest of its few sessions.
    setenv("PIXELKEEP_DATA_DIR", (dir_ / "data").c_str(), 1);
    previous_ =
        log::SetCapture([this](log::Level, std::string_view line) { lines_.emplace_back(line); });
    std::string error;
    opened_ = app_.Open(&error);
    EXPECT_TRUE(opened_) << error;
    LaunchOptions launch;
    launch.scene = kLobbySceneName;
    launch.fps = true;  // a development aid a tester may have on: it must cover nothing
    launch.backend = app::GameBackend("");
    auto up = RegisterGameScenes(engine_, launch);
    loaded_ = engine_.scenes.LoadScene(kLobbySceneName) &&
              pk::test::StepUntilLaunched(engine_, *up, [this] { app_.Frame(engine_, 0); });
    Frames(2);
}

LobbyScreen::~LobbyScreen() {
    log::SetCapture(previous_);
    unsetenv("PIXELKEEP_DATA_DIR");
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

NestedScrollManager& LobbyScreen::pages() {
    return *engine_.FindObjectOfType<NestedScrollManager>();
}
UnitMenu& LobbyScreen::units() {
    return *engine_.FindObjectOfType<UnitMenu>(true);
}
MissonMenu& LobbyScreen::stages() {
    return *engine_.FindObjectOfType<MissonMenu>(true);
}
LobbyUIManager& LobbyScreen::ui() {
    return *engine_.FindObjectOfType<LobbyUIManager>(true);
}
ScrollScript& LobbyScreen::page(int i) {
    return *pages().childrenTransform[i]->GetComponent<ScrollScript>();
}

void LobbyScreen::Frames(int count) {
    for (int i = 0; i < count; ++i)
        app_.Frame(engine_, kFrame);
}

void LobbyScreen::Resize(int width, int height) {
    std::string error;
    ASSERT_TRUE(app_.Resize(width, height, &error)) << error;
    Frames(1);
}

// The condition is tested before the first frame, so one that already holds costs none. Game time
// moves 1/60 s a pass whatever the clock says; the short sleep leaves worker threads time to
// answer.
bool LobbyScreen::FramesUntil(const std::function<bool()>& done, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void LobbyScreen::Press(Vec2 pixel, int finger) {
    engine_.input.PressFinger(finger, pixel);
    Frames(1);
}
void LobbyScreen::MoveTo(Vec2 pixel, int finger) {
    engine_.input.MoveFinger(finger, pixel);
    Frames(1);
}
void LobbyScreen::Release(int finger) {
    engine_.input.ReleaseFinger(finger);
    Frames(1);
}

// Eight moves over {-320, 8} go {-40, 1} each and end exactly on the target, ten frames in all
// with press and release.
void LobbyScreen::Drag(Vec2 from, Vec2 to, int moves) {
    Press(from);
    for (int i = 1; i <= moves; ++i)
        MoveTo(from + (to - from) * (float(i) / float(moves)));
    Release();
}

// A missing name ends the walk with null; an empty path gives the canvas itself.
GameObject* LobbyScreen::Find(const std::string& path) const {
    GameObject* o = engine_.Find("Canvas");
    std::stringstream parts(path);
    std::string name;
    while (o && std::getline(parts, name, '/'))
        o = o->FindChild(name);
    return o;
}

Vec2 LobbyScreen::Middle(GameObject* o) {
    return o->GetComponent<RectTransform>()->screenRect().center();
}

// A failed assertion leaves only this function, so the calling test carries on.
void LobbyScreen::Tap(const std::string& path) {
    GameObject* o = Find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path << " is hidden";
    Press(Middle(o));
    Release();
}

// Lines are kept for the screen's whole life, so an earlier match counts too.
bool LobbyScreen::Logged(const std::string& part) const {
    for (const std::string& line : lines_)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// The picture goes with the folder, so copy it while the screen lives.
std::string LobbyScreen::Screenshot(const std::string& name) {
    std::string path = (dir_ / (name + ".png")).string();
    std::string error;
    EXPECT_TRUE(app_.SaveScreenshot(path, &error)) << error;
    return path;
}

}  // namespace pk::game::testing
