// Which folders count as the game's content: both files there, each read as what it must be.
// A server or game that has none of them refuses to start, so a wrong answer here either opens
// a lobby without its tables or refuses a good installation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "backend/service/content.h"
#include "common/secure_random.h"

namespace pk::backend {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(PK_SOURCE_DIR) / "content";

class ContentFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root_);
        if (const char* set = std::getenv("PIXELKEEP_CONTENT_DIR")) setting_ = set;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
        if (setting_)
            setenv("PIXELKEEP_CONTENT_DIR", setting_->c_str(), 1);
        else
            unsetenv("PIXELKEEP_CONTENT_DIR");
    }
    // A copy of the real content in a folder of its own, then changed by edit.
    fs::path Content(const std::string& name, const std::function<void(const fs::path&)>& edit) {
        fs::path dir = root_ / name;
        fs::create_directories(dir);
        for (const char* file : {kTitleDataFile, kCatalogFile})
            fs::copy_file(kContent / file, dir / file);
        edit(dir);
        return dir;
    }
    fs::path root_ = fs::temp_directory_path() / ("pk-content-" + SecureRandomHex(6));
    std::optional<std::string> setting_;
};

void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::trunc) << text;
}

TEST_F(ContentFolders, OnlyAFolderWithBothFilesReadableCounts) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> edit;
        std::string problem;  // exactly, or (for a damaged file) the file its problem names
        bool exact;
    } cases[] = {
        {"the content as shipped", [](const fs::path&) {}, "", true},
        {"no title data", [](const fs::path& d) { fs::remove(d / kTitleDataFile); },
         "no title-data.json", true},
        {"no catalog", [](const fs::path& d) { fs::remove(d / kCatalogFile); }, "no catalog.json",
         true},
        {"a folder for the catalog",
         [](const fs::path& d) {
             fs::remove(d / kCatalogFile);
             fs::create_directory(d / kCatalogFile);
         },
         "no catalog.json", true},
        {"title data cut short", [](const fs::path& d) { Write(d / kTitleDataFile, "{\"unit"); },
         kTitleDataFile, false},
        {"a catalog that is not one",
         [](const fs::path& d) { Write(d / kCatalogFile, "{\"items\": 3}"); }, kCatalogFile, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path dir = Content(std::to_string(&c - cases), c.edit);
        std::string problem = ContentProblem(dir.string());
        if (c.exact)
            EXPECT_EQ(problem, c.problem);
        else
            EXPECT_NE(problem.find((dir / c.problem).string()), std::string::npos) << problem;
    }
    EXPECT_EQ(ContentProblem((root_ / "nowhere").string()), "not a folder");
}

TEST_F(ContentFolders, TheSettingComesFirstAndEveryFolderLookedAtIsNamed) {
    fs::path good = Content("good", [](const fs::path&) {});
    setenv("PIXELKEEP_CONTENT_DIR", good.c_str(), 1);
    EXPECT_EQ(FindContent().folder, good.string());

    fs::path broken = Content("broken", [](const fs::path& d) { fs::remove(d / kCatalogFile); });
    setenv("PIXELKEEP_CONTENT_DIR", broken.c_str(), 1);
    ContentSearch search = FindContent();
    // The setting is named first with its problem; the test program itself is in its build
    // folder, so the source tree's content is found after it.
    ASSERT_FALSE(search.lookedIn.empty());
    EXPECT_EQ(search.lookedIn.front(), broken.string() + " (no catalog.json)");
    EXPECT_EQ(fs::path(search.folder), kContent);
    EXPECT_NE(search.Report().find("looked in:\n  " + broken.string()), std::string::npos);
}

}  // namespace
}  // namespace pk::backend
