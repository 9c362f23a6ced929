#include "engine/core/log.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/core/paths.h"
#include "engine/core/small_file.h"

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

namespace {

// Past this size a log begun earlier is kept as path.1 (the one before that goes) and a new
// one begun: every start appends, and the data folder would otherwise grow without end.
constexpr std::uintmax_t kMaxLogBytes = 1 << 20;

void RotateIfLarge(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) return;
    if (fs::file_size(path, ec) <= kMaxLogBytes || ec) return;
    fs::rename(path, path + ".1", ec);
}

// The log file at path for appending, or null with what went wrong in note. Something other
// than a file in its place (a pipe would stall the start, a device or folder takes no log) is
// kept aside, and a new log begun.
std::FILE* OpenLogFile(const std::string& path, std::string& note) {
    RotateIfLarge(path);
    AppendFile log = OpenRegularForAppend(path);
    if (log.notAFile) {
        std::error_code ec;
        std::string aside = KeepAside(path, ec);
        if (aside.empty()) {
            note = "the log " + path + " is not a file and cannot be moved aside (" + ec.message() +
                   "); logging to standard error only";
            return nullptr;
        }
        note = "the log " + path + " was not a file; kept as " + aside;
        log = OpenRegularForAppend(path);
    }
    if (log.fd < 0) {
        note = "the log " + path + " " + log.problem + "; logging to standard error only";
        return nullptr;
    }
    std::FILE* file = fdopen(log.fd, "a");
    if (!file) close(log.fd);
    return file;
}

}  // namespace

void SetFile(const std::string& path) {
    std::string note;
    std::FILE* file = path.empty() ? nullptr : OpenLogFile(path, note);
    {
        Sinks& s = GetSinks();
        std::lock_guard lock(s.mutex);
        if (s.file) std::fclose(s.file);
        s.file = file;
    }
    if (!note.empty()) Warning(note);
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
