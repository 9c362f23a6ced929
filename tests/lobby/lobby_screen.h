#pragma once
// The real lobby scene on a headless screen, driven by injected fingers: frames drawn as the
// window draws them (so every canvas knows the screen size), the lobby's components found in
// the live scene, taps on a UI object's middle, drags and screenshots into a temporary folder
// that is removed afterwards.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/app.h"
#include "engine/ui/rect_transform.h"
#include "game/data/data_controller.h"
#include "game/lobby/lobby_ui_manager.h"
#include "game/lobby/misson_menu.h"
#include "game/lobby/nested_scroll_manager.h"
#include "game/lobby/scroll_script.h"
#include "game/lobby/unit_menu.h"

namespace pk::game::testing {

class LobbyScreen {
  public:
    // A lobby opened straight from the launch data (the new player's units and formation).
    explicit LobbyScreen(int width = 540, int height = 960);
    ~LobbyScreen();

    bool ready() const { return opened_ && loaded_; }
    Engine& engine() { return engine_; }
    DataController& data() { return *DataController::Instance; }
    NestedScrollManager& pages();
    UnitMenu& units();
    MissonMenu& stages();
    LobbyUIManager& ui();
    // Page i's vertical scroll view.
    ScrollScript& page(int i);

    void Frames(int count);
    // The screen takes a new size (a resized window, a turned phone); one frame follows.
    void Resize(int width, int height);
    // Frames until done() holds or `seconds` of wall-clock time have passed (backend answers
    // come from worker threads); whether it held.
    bool FramesUntil(const std::function<bool()>& done, double seconds = 10);
    void Press(Vec2 pixel, int finger = 1);
    void MoveTo(Vec2 pixel, int finger = 1);
    void Release(int finger = 1);
    // Press, `moves` even steps of one frame each, release.
    void Drag(Vec2 from, Vec2 to, int moves);
    // A tap on the middle of the named object (found under the canvas, active or not).
    void Tap(const std::string& path);
    // The object at a path of names below the canvas ("Panels/Unit Status/Box"), or null.
    GameObject* Find(const std::string& path) const;
    static Vec2 Middle(GameObject* o);

    // Floating messages and log lines seen so far.
    bool Logged(const std::string& part) const;
    std::string Screenshot(const std::string& name);

    // Eases the paged view to rest on its selected page.
    void Settle() { Frames(60); }

  private:
    static AppOptions Options(int width, int height);
    std::filesystem::path dir_;
    App app_;
    Engine engine_;
    std::vector<std::string> lines_;
    log::Capture previous_;
    bool opened_ = false, loaded_ = false;
};

}  // namespace pk::game::testing
