#pragma once
// Plain log lines at four levels. Lines go to standard error and, once a file is set, to a
// log file; tests can capture them. Debug lines (the chatter of every frame) are written only
// when asked for: SetShowDebug, or PIXELKEEP_LOG=debug in the environment. Thread-safe.
#include <functional>
#include <string>
#include <string_view>

namespace pk::log {

enum class Level { Debug, Info, Warning, Error };

void Debug(std::string_view line);
void Info(std::string_view line);
void Warning(std::string_view line);
void Error(std::string_view line);
void Write(Level level, std::string_view line);

// Appends to this file from now on (the data folder's log). Empty path: no file.
void SetFile(const std::string& path);
// Standard error output on or off (tests turn it off to keep their output short).
void SetStderr(bool on);
// Debug lines written to standard error and the file too (captures always get them).
void SetShowDebug(bool on);

// Every line is also handed to the capture while one is set; returns the previous one.
using Capture = std::function<void(Level, std::string_view)>;
Capture SetCapture(Capture capture);

const char* LevelName(Level level);

}  // namespace pk::log
