/*
 * Holds capture requests until the main loop takes them, and answers with a failure when no screen
 * is open.
 */
#include "engine/scene/screenshot.h"

#include "engine/core/engine.h"

namespace pk {

namespace {

bool gScreenOpen = false;
std::vector<PendingCapture> gCaptures;

}  // namespace

void CaptureScreenshot(const std::string& path, CaptureDone done) {
    if (gScreenOpen) {
        gCaptures.push_back({path, std::move(done)});
        return;
    }
    if (!done) return;
    if (Engine* engine = Engine::TryGet())
        engine->mainThread.Post([done] { done(false, "no screen is open to capture"); });
}

void SetCaptureScreenOpen(bool open) {
    gScreenOpen = open;
    if (!open) gCaptures.clear();
}

std::vector<PendingCapture> TakeCaptures() {
    std::vector<PendingCapture> taken = std::move(gCaptures);
    // A moved-from vector has no promised contents, so clearing it makes the next frame start
    // empty.
    gCaptures.clear();
    return taken;
}

}  // namespace pk
