#pragma once
// Screen capture for game code. The capture waits for the end of the current frame, when
// everything has been drawn, and writes the whole screen to path as a 24-bit RGB PNG (the
// folder must exist). done, when given, runs afterwards on the main thread through the
// engine's main-thread queue (at the next frame's drain) with whether the file was written
// and, if not, why. Without an open screen (no App running) done reports a failure.
#include <functional>
#include <string>

namespace pk {

using CaptureDone = std::function<void(bool ok, const std::string& error)>;

void CaptureScreenshot(const std::string& path, CaptureDone done = {});

}  // namespace pk
