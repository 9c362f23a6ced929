// Log levels: debug lines reach a capture always, the file and standard error only when asked.
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pk {
namespace {

// Returns the whole file as text, or an empty string if it cannot be opened.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Log, DebugLinesAreWrittenOnlyWhenAskedForAndAlwaysCaptured) {
    // The process id keeps test runs going on at the same time out of each other's file.
    auto path = std::filesystem::temp_directory_path() /
                ("pk-log-test-" + std::to_string(getpid()) + ".log");
    std::filesystem::remove(path);
    log::SetStderr(false);
    std::vector<std::pair<log::Level, std::string>> captured;
    log::Capture previous = log::SetCapture(
        [&](log::Level level, std::string_view line) { captured.emplace_back(level, line); });
    log::SetFile(path.string());

    log::SetShowDebug(false);
    // Sent while debug output is off: it must reach the capture but not the file. The odd spacing
    // shows that the text is passed on unchanged.
    log::Debug("x1   y2");
    log::Info("shown by default");
    log::SetShowDebug(true);
    log::Debug("asked for");
    log::SetShowDebug(false);
    log::SetFile("");

    std::string file = ReadAll(path);
    EXPECT_EQ(file.find("x1   y2"), std::string::npos) << file;
    EXPECT_NE(file.find("info: shown by default"), std::string::npos) << file;
    EXPECT_NE(file.find("debug: asked for"), std::string::npos) << file;
    ASSERT_EQ(captured.size(), 3u);
    // The captured line is the bare message; the "debug: " and "info: " prefixes appear in the
    // file.
    EXPECT_EQ(captured[0], std::make_pair(log::Level::Debug, std::string("x1   y2")));
    EXPECT_EQ(captured[1].first, log::Level::Info);
    // The capture writes into a local vector, so it must not stay installed after the test
    // returns.
    log::SetCapture(previous);
    std::filesystem::remove(path);
}

TEST(Log, AGrownLogIsKeptAsTheOneBeforeAndANewOneBegun) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("pk-log-rotate-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path path = dir / "pixelkeep.log";
    std::string old = path.string() + ".1";
    log::SetStderr(false);
    struct Case {
        size_t bytesBefore;
        bool rotated;
    } cases[] = {{1000, false}, {(1u << 20) + 1, true}};
    for (const Case& c : cases) {
        std::ofstream(old) << "the run before that";
        std::ofstream(path) << std::string(c.bytesBefore, 'x');
        log::SetFile(path.string());
        log::Info("a new run");
        log::SetFile("");
        std::string now = ReadAll(path);
        EXPECT_NE(now.find("a new run"), std::string::npos) << c.bytesBefore;
        if (c.rotated) {
            EXPECT_LT(now.size(), 200u);
            EXPECT_EQ(fs::file_size(old), c.bytesBefore) << "the grown log, whole";
        } else {
            EXPECT_GT(now.size(), c.bytesBefore) << "appended to";
            EXPECT_EQ(ReadAll(old), "the run before that");
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pk
