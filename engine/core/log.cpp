/*
 * Sends each log line to stderr, an optional file and an optional capture callback. All of them
 * live in one shared record behind one mutex, which the setters take too, so lines from several
 * threads do not mix and a sink cannot change halfway through a write.
 */
#include "engine/core/log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace pk::log {
namespace {

struct Sinks {
    // Runs on first use of the log, so the environment variable sets the starting value and a
    // later SetShowDebug overrides it.
    Sinks() {
        const char* wanted = std::getenv("PIXELKEEP_LOG");
        showDebug = wanted && std::string_view(wanted) == "debug";
    }
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool toStderr = true;
    bool showDebug = false;
    Capture capture;
};

Sinks& GetSinks() {
    static Sinks sinks;
    return sinks;
}

}  // namespace

const char* LevelName(Level level) {
    switch (level) {
        case Level::Debug:
            return "debug";
        case Level::Info:
            return "info";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
    }
    return "?";
}

void Write(Level level, std::string_view line) {
    Sinks& s = GetSinks();
    std::lock_guard lock(s.mutex);
    if (level == Level::Debug && !s.showDebug) {
        // Hidden debug lines still reach the capture. It is called with the mutex held, so it must
        // not log or change sinks itself.
        if (s.capture) s.capture(level, line);
        return;
    }
    if (s.toStderr) {
        // A string_view need not end in a zero byte, so the length is passed explicitly.
        std::fprintf(stderr, "%s: %.*s\n", LevelName(level), static_cast<int>(line.size()),
                     line.data());
    }
    if (s.file) {
        std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm tm{};
        gmtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
        std::fprintf(s.file, "%s %s: %.*s\n", stamp, LevelName(level),
                     static_cast<int>(line.size()), line.data());
        // Flushed per line so that the last lines are not left in the buffer if the program
        // crashes.
        std::fflush(s.file);
    }
    if (s.capture) s.capture(level, line);
}

void Debug(std::string_view line) {
    Write(Level::Debug, line);
}
void Info(std::string_view line) {
    Write(Level::Info, line);
}
void Warning(std::string_view line) {
    Write(Level::Warning, line);
}
void Error(std::string_view line) {
    Write(Level::Error, line);
}

void SetFile(const std::string& path) {
    Sinks& s = GetSinks();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    // Appends to an existing file. If opening fails the pointer is null and file output is simply
    // off.
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void SetStderr(bool on) {
    Sinks& s = GetSinks();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

void SetShowDebug(bool on) {
    Sinks& s = GetSinks();
    std::lock_guard lock(s.mutex);
    s.showDebug = on;
}

Capture SetCapture(Capture capture) {
    Sinks& s = GetSinks();
    std::lock_guard lock(s.mutex);
    // After the swap the parameter holds the previous capture, which the caller can put back
    // later.
    std::swap(s.capture, capture);
    return capture;
}

}  // namespace pk::log
