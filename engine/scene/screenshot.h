#pragma once
// Screen capture for game code. The capture waits for the end of the current frame, when
// everything has been drawn, and writes the whole screen to path as a 24-bit RGB PNG (the
// folder must exist), encoded away from the main thread. done, when given, runs afterwards on
// the main thread through the engine's main-thread queue (at the drain of a frame after the
// file is written) with whether the file was written and, if not, why. Without an open screen
// (no App running) done reports a failure.
#include <functional>
#include <string>
#include <vector>

namespace pk {

using CaptureDone = std::function<void(bool ok, const std::string& error)>;

void CaptureScreenshot(const std::string& path, CaptureDone done = {});

// The main loop's side. While a screen is open, captures wait to be taken at the end of each
// frame; otherwise they fail at once.
struct PendingCapture {
    std::string path;
    CaptureDone done;
};
void SetCaptureScreenOpen(bool open);  // closing drops the captures still waiting
std::vector<PendingCapture> TakeCaptures();

}  // namespace pk
