#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/core/prefs.h"

namespace pk {
namespace {

namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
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
    const std::string damaged[] = {"{\"BGM\": 0, \"SF",
                                   "not json at all",
                                   "[1,2,3]",
                                   "{\"BGM\": \"loud\"}",
                                   "{\"BGM\": 99999999999}",
                                   "",
                                   std::string(100000, '[') + std::string(100000, ']')};
    for (const std::string& body : damaged) {
        SCOPED_TRACE(body.substr(0, 40));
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

TEST_F(PrefsTest, UnwritableFolderKeepsValuesInMemory) {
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
    std::ifstream pipe(path + ".tmp");
    std::string written((std::istreambuf_iterator<char>(pipe)), std::istreambuf_iterator<char>());
    p.Flush();
    log::SetCapture(previous);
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
