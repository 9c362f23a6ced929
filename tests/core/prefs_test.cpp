/*
 * Checks that integer settings survive restarts, damaged files and disks that fail or stall. A
 * Prefs object reads its file when built, answers from memory and writes changes in the
 * background; Flush or the end of the object brings them to disk, which the tests confirm by
 * opening a second Prefs on the same path. A file that cannot be used is moved aside under a
 * ".damaged" name before a new one is written. Each test works in its own temporary folder.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "tests/support/child_process.h"

namespace pk {
namespace {

namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs and other tests out of this folder.
        dir = fs::temp_directory_path() /
              ("pk-prefs-" + std::to_string(getpid()) + "-" + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "prefs.json").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::string path;
};

TEST_F(PrefsTest, ValuesSurviveARestart) {
    {
        Prefs p(path);
        EXPECT_EQ(p.GetInt("BGM", 1), 1);
        p.SetInt("BGM", 0);
        p.SetInt("Selected0", 12);
        p.SetInt("stage", -3);
    }
    // Nothing called Flush, so these values are on disk because the first object's end wrote them.
    Prefs again(path);
    EXPECT_EQ(again.GetInt("BGM", 1), 0);
    EXPECT_EQ(again.GetInt("Selected0"), 12);
    EXPECT_EQ(again.GetInt("stage"), -3);
    EXPECT_FALSE(again.HasKey("SFX"));
    again.DeleteKey("stage");
    again.Flush();
    EXPECT_FALSE(Prefs(path).HasKey("stage"));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(PrefsTest, DamagedFileGivesDefaultsAndAWarning) {
    // In order: cut off, not JSON, a list at the top, a text value, a number beyond a 32-bit int,
    // an empty file, and 100000 nested brackets, which would exhaust the stack of a parser that
    // recursed without a limit.
    const std::string damaged[] = {"{\"BGM\": 0, \"SF",
                                   "not json at all",
                                   "[1,2,3]",
                                   "{\"BGM\": \"loud\"}",
                                   "{\"BGM\": 99999999999}",
                                   "",
                                   std::string(100000, '[') + std::string(100000, ']')};
    for (const std::string& body : damaged) {
        SCOPED_TRACE(body.substr(0, 40));
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before Prefs opens it.
        std::ofstream(path, std::ios::trunc) << body;
        int warnings = 0;
        auto previous = log::SetCapture([&](log::Level l, std::string_view) {
            if (l == log::Level::Warning) ++warnings;
        });
        Prefs p(path);
        log::SetCapture(previous);
        EXPECT_EQ(warnings, 1);
        EXPECT_EQ(p.GetInt("BGM", 1), 1);
        // Writing again works and replaces the damaged file.
        p.SetInt("BGM", 0);
        p.Flush();
        EXPECT_EQ(Prefs(path).GetInt("BGM", 1), 0);
        EXPECT_TRUE(fs::exists(path + ".damaged"));
        fs::remove(path);
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(PrefsTest, AFileThatCannotBeReadIsKeptAsideWhole) {
    fs::permissions(dir, fs::perms::all);  // the child may move files in it
    const std::string settings = "{\"BGM\": 0, \"Selected0\": 12}";

    // Unreadable: the player's settings are still in it.
    std::ofstream(path) << settings;
    fs::permissions(path, fs::perms::none);
    EXPECT_TRUE(test::InChild([&] {
        Prefs p(path);
        // The stored value is 0, so getting the default 1 shows the file was not read.
        if (p.GetInt("BGM", 1) != 1) return false;
        p.SetInt("SFX", 0);
        p.Flush();
        return true;
    }));
    EXPECT_EQ(ReadFile(path + ".damaged"), settings) << "kept, not replaced";
    EXPECT_EQ(Prefs(path).GetInt("SFX", 1), 0) << "a new file for the new values";
    fs::remove(path);
    fs::remove(path + ".damaged");

    // Huge (sparse, so it takes no disk): never read into memory.
    std::ofstream(path) << settings;
    // 3 GiB is 3221225472 bytes, more than a 32-bit int holds, hence the cast before the shift.
    fs::resize_file(path, uintmax_t(3) << 30);
    EXPECT_TRUE(
        test::InChild([&] { return Prefs(path).GetInt("BGM", 1) == 1; }, test::kChildMemoryLimit));
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(fs::exists(path + ".damaged"));
    EXPECT_EQ(fs::file_size(path + ".damaged"), uintmax_t(3) << 30);
}

TEST_F(PrefsTest, ADamagedFileThatCannotBeMovedAsideIsNeverWrittenOver) {
    // Wherever it could go, a folder with something in it: renaming onto it fails.
    fs::create_directories(path + ".damaged/old");
    // With the plain name above, this blocks ten names: ".damaged" and ".damaged.2" to
    // ".damaged.10".
    for (int n = 2; n <= 10; ++n)
        fs::create_directories(path + ".damaged." + std::to_string(n) + "/old");
    std::ofstream(path) << "{\"BGM\": 0, \"Selected0\": 12, \"SF";
    std::vector<std::string> warnings;
    auto previous = log::SetCapture([&](log::Level l, std::string_view line) {
        if (l == log::Level::Warning) warnings.emplace_back(line);
    });
    {
        Prefs p(path);
        p.SetInt("SFX", 0);
        p.Flush();
        EXPECT_EQ(p.GetInt("SFX", 1), 0) << "the change holds for this run";
    }
    log::SetCapture(previous);
    // The object is gone by now, so neither Flush nor its end has touched the old bytes.
    EXPECT_EQ(ReadFile(path), "{\"BGM\": 0, \"Selected0\": 12, \"SF");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cannot be moved aside"), std::string::npos) << warnings[0];
}

TEST_F(PrefsTest, EachDamagedFileIsKeptBesideTheOnesBefore) {
    auto previous = log::SetCapture([](log::Level, std::string_view) {});
    const std::string bodies[] = {"{\"BGM\": 0, \"Sel", "{\"SFX\": 0, \"Sel", "garbage"};
    for (const std::string& body : bodies) {
        // Damages the good file the round before left behind, so every round has something new to
        // move aside and must find a free name: no number first, then 2, then 3.
        std::ofstream(path, std::ios::trunc) << body;
        Prefs p(path);
        p.SetInt("BGM", 1);
        p.Flush();
    }
    log::SetCapture(previous);
    EXPECT_EQ(ReadFile(path + ".damaged"), bodies[0]);
    EXPECT_EQ(ReadFile(path + ".damaged.2"), bodies[1]);
    EXPECT_EQ(ReadFile(path + ".damaged.3"), bodies[2]);
    EXPECT_EQ(Prefs(path).GetInt("BGM", 0), 1);
}

TEST_F(PrefsTest, UnwritableFolderKeepsValuesInMemory) {
    // The "missing" folder is never created, so the write has nowhere to go.
    Prefs p((dir / "missing" / "prefs.json").string());
    auto previous = log::SetCapture([](log::Level, std::string_view) {});
    p.SetInt("SFX", 0);
    p.Flush();
    log::SetCapture(previous);
    EXPECT_EQ(p.GetInt("SFX", 1), 0);
}

TEST_F(PrefsTest, AChangeNeverWaitsForTheDisk) {
    // A disk that does not answer: the temporary file is a pipe nobody reads yet, so opening
    // it for writing blocks until someone does.
    ASSERT_EQ(mkfifo((path + ".tmp").c_str(), 0600), 0);
    auto previous = log::SetCapture([](log::Level, std::string_view) {});
    Prefs p(path);
    p.SetInt("BGM", 0);  // returns while the writer waits
    p.SetInt("SFX", 1);
    EXPECT_EQ(p.GetInt("BGM", 1), 0);
    // Opening the read end lets the blocked writer go on. This has to come before Flush, which
    // would otherwise wait for a writer that is itself waiting for a reader.
    std::ifstream pipe(path + ".tmp");
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string written((std::istreambuf_iterator<char>(pipe)), std::istreambuf_iterator<char>());
    p.Flush();
    log::SetCapture(previous);
    // SFX is not checked here, as this text may have been put together before it was set.
    EXPECT_NE(written.find("\"BGM\": 0"), std::string::npos) << written;
}

TEST_F(PrefsTest, QuickChangesEndWithTheLastValuesOnDisk) {
    {
        Prefs p(path);
        for (int i = 0; i < 200; ++i)
            p.SetInt("stage", i);
        p.SetInt("BGM", 0);
    }
    Prefs again(path);
    EXPECT_EQ(again.GetInt("stage"), 199);
    EXPECT_EQ(again.GetInt("BGM", 1), 0);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

}  // namespace
}  // namespace pk
