/*
 * On a press of S, builds a path from the local time, makes sure the folder exists and requests a
 * capture. The result arrives in a callback, which either records the path as the last saved one
 * or logs the failure.
 */
#include "game/shell/screen_shot.h"

#include <filesystem>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/scene/screenshot.h"
#include "engine/ui/event_system.h"

namespace pk::game {

std::string ScreenShot::RootPath() const {
    return DataFolder();
}

std::string ScreenShot::FolderPath() const {
    return RootPath() + "/" + folderName;
}

std::string ScreenShot::PathAt(std::time_t moment) const {
    std::tm local{};
    localtime_r(&moment, &local);
    // The pattern yields 11 characters and a terminator, such as "0307_142530" for 7 March at
    // 14:25:30, which fits in 16.
    char stamp[16] = {};
    std::strftime(stamp, sizeof stamp, "%m%d_%H%M%S", &local);
    return FolderPath() + "/" + fileName + "_" + stamp + "." + extName;
}

std::string ScreenShot::TotalPath() const {
    return PathAt(std::time(nullptr));
}

void ScreenShot::Update() {
    if (!Engine::Get().input.GetKeyDown('s')) return;
    EventSystem* events = EventSystem::current();
    if (events && events->wantsTextInput()) return;
    Capture();
}

void ScreenShot::Capture() {
    std::string path = TotalPath();
    auto fail = [path](const std::string& error) {
        log::Warning("Screen Shot Save Failed : " + path);
        log::Warning(error);
    };
    std::error_code ec;
    std::filesystem::create_directories(FolderPath(), ec);
    if (ec) return fail("cannot create the folder: " + ec.message());
    // The callback may run after this component is gone, so it holds a Ref and tests it before
    // storing the path.
    Ref<ScreenShot> self = this;
    CaptureScreenshot(path, [self, path, fail](bool ok, const std::string& error) {
        if (!ok) return fail(error);
        log::Info("Screen Shot Saved : " + path);
        if (self) self->lastSavedPath = path;
    });
}

}  // namespace pk::game
