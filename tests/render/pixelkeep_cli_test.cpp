// The pixelkeep program itself, run headless as a player or a script would run it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "tests/render/headless_screen.h"

namespace pk::test {
namespace {

// exitCode is the program's own status, or -1 when the shell could not be started or did not exit
// normally.
struct ProgramRun {
    int exitCode;
    std::string output;
};

// Gives a test an empty folder of its own and runs the real executable through the shell, with the
// program's data directory pointed inside that folder so that runs share no files.
class PixelkeepProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              (std::string("pk-cli-") + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // prefix: a command the program runs under (env, timeout).
    ProgramRun Pixelkeep(const std::string& args, const std::string& prefix = "") {
        // The variable is set ahead of the prefix, so env or timeout inherits it and passes it on
        // to the program. Joining stderr to stdout lets a test find error messages in the one
        // output string.
        std::string command = "PIXELKEEP_DATA_DIR='" + (dir / "data").string() + "' " + prefix +
                              " '" + PK_PIXELKEEP_PATH + "' " + args + " 2>&1";
        ProgramRun run{-1, {}};
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return run;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, pipe))
            run.output.append(buf, n);
        // pclose returns a wait status, not an exit code, so the code has to be unpacked from it.
        int status = pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    std::filesystem::path dir;
};

TEST_F(PixelkeepProgram, HeadlessGalleryScreenshotIsWrittenAfterTheFrames) {
    // The shots folder does not exist yet, so the run has to create it to pass.
    std::string shot = (dir / "shots" / "gallery.png").string();
    ProgramRun run =
        Pixelkeep("--headless --gallery --size 270x480 --frames 3 --screenshot '" + shot + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Picture p = LoadPng(shot);
    ASSERT_EQ(p.width, 270);
    ASSERT_EQ(p.height, 480);
    // Three channels of 8 bits: the file carries no alpha.
    EXPECT_EQ(p.bitsPerPixel, 24);
    // A page of art: many colours, no colour covering most of the screen.
    std::map<uint32_t, int> counts;
    // Packs the three channels into one key, so {1, 2, 3} counts under 0x010203.
    for (Rgba8 c : p.pixels)
        ++counts[uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b];
    int mostCommon = 0;
    for (auto& [colour, n] : counts)
        mostCommon = std::max(mostCommon, n);
    EXPECT_GT(counts.size(), 50u);
    // Half of 270 x 480 is 64800 pixels; a blank or nearly blank page would exceed that.
    EXPECT_LT(mostCommon, p.width * p.height / 2);
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "pixelkeep.log"));
}

TEST_F(PixelkeepProgram, BenchFramesPrintsTheFrameTimes) {
    ProgramRun run = Pixelkeep("--gallery --bench-frames 5");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("frames 5 at 540x960: median "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" ms, p99 "), std::string::npos) << run.output;
}

TEST_F(PixelkeepProgram, EachRunHasASeedOfItsOwnInTheLogAndSeedReplaysOne) {
    auto seedOf = [](const std::string& output) {
        const std::string mark = "random seed ";
        size_t at = output.find(mark);
        return at == std::string::npos
                   ? std::string()
                   : output.substr(at + mark.size(),
                                   output.find(' ', at + mark.size()) - at - mark.size());
    };
    const std::string args = "--headless --gallery --size 90x160 --frames 1";
    ProgramRun first = Pixelkeep(args), second = Pixelkeep(args);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(second.exitCode, 0) << second.output;
    ASSERT_FALSE(seedOf(first.output).empty()) << first.output;
    EXPECT_NE(seedOf(first.output), seedOf(second.output)) << "a fresh sequence each run";
    ProgramRun replay = Pixelkeep(args + " --seed 4242");
    ASSERT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_EQ(seedOf(replay.output), "4242");
    EXPECT_NE(replay.output.find("--seed 4242"), std::string::npos) << "how to replay it";
}

// Each case must both fail and name the argument at fault. 10x10 has the right form yet is refused
// with the same message as 540by960, so the size itself is checked too.
TEST_F(PixelkeepProgram, BadArgumentsAreRefusedWithAMessage) {
    struct Case {
        const char* args;
        const char* message;
    };
    for (Case c : {Case{"--headless --size 540by960", "--size wants WxH"},
                   Case{"--headless --size 10x10", "--size wants WxH"},
                   Case{"--headless --frames 0", "--frames"},
                   Case{"--headless --scene NoSuchScene", "NoSuchScene"}}) {
        ProgramRun run = Pixelkeep(c.args);
        EXPECT_NE(run.exitCode, 0) << c.args;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << ": " << run.output;
    }
}

// Started where there is no display, the game says so and ends instead of running unseen.
TEST_F(PixelkeepProgram, WithoutADisplayItSaysSoAndSuggestsHeadless) {
    // SDL_VIDEODRIVER is removed along with the display variables, because a dummy driver
    // inherited from the test environment would let the window open.
    ProgramRun run = Pixelkeep("--scene InGame",
                               "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 30");
    EXPECT_NE(run.exitCode, 0);
    // 124 is what timeout returns when it had to stop the command, so this tells a hang from a
    // refusal.
    EXPECT_NE(run.exitCode, 124) << "still running after 30 s";
    EXPECT_NE(run.output.find("no display could be opened"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
}

TEST_F(PixelkeepProgram, UnwritableScreenshotFailsTheRun) {
    // A plain file stands where the path needs a folder. That blocks the write even for root,
    // which a read-only folder would not.
    std::string blocker = (dir / "file").string();
    std::FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    ProgramRun run =
        Pixelkeep("--headless --gallery --frames 1 --screenshot '" + blocker + "/x.png'");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("cannot write the screenshot"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace pk::test
