// The desktop's account identifier: the setting when there is one, else one made per
// installation, kept and reused; a lost or damaged file is reported before anything new is
// made, and a damaged file is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "engine/core/log.h"
#include "game/login/development_account.h"
#include "tests/login/temp_folder.h"
#include "tests/support/child_process.h"

namespace pk::game {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

class AccountFile : public ::testing::Test {
  protected:
    void SetUp() override {
        log::SetStderr(false);
        account.filePath = folder.Path(DevelopmentAccount::kFileName);
    }
    void TearDown() override { log::SetStderr(true); }

    TempFolder folder;
    DevelopmentAccount account;
};

TEST_F(AccountFile, SettingIsUsedAsItIsAndNothingIsWritten) {
    account.setting = "4821";
    for (bool before : {false, true}) {
        DevelopmentAccount::Answer a = account.Next(before);
        EXPECT_EQ(a.id, "4821");
        EXPECT_TRUE(a.status.empty());
    }
    EXPECT_FALSE(fs::exists(account.filePath));
}

TEST_F(AccountFile, MadeOnceFromSecureRandomAndReusedAcrossRuns) {
    std::string first = account.Next(false).id;
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_EQ(TempFolder::Read(account.filePath), first + "\n");
    EXPECT_EQ(fs::status(account.filePath).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // The same run, then a later run of the same installation (the Login preference is set
    // by then).
    EXPECT_EQ(account.Next(true).id, first);
    DevelopmentAccount nextRun;
    nextRun.filePath = account.filePath;
    EXPECT_EQ(nextRun.Next(true).id, first);

    // Another installation is another account.
    TempFolder other;
    DevelopmentAccount elsewhere;
    elsewhere.filePath = other.Path(DevelopmentAccount::kFileName);
    std::string second = elsewhere.Next(false).id;
    EXPECT_EQ(second.size(), 32u);
    EXPECT_NE(second, first);
}

TEST_F(AccountFile, LostOrDamagedFileIsReportedFirstAndKept) {
    struct Case {
        const char* what;
        const char* content;  // nullptr: no file
        bool loggedInBefore;
        const char* status;
    };
    const Case cases[] = {
        {"lost after an earlier login", nullptr, true, DevelopmentAccount::kMissingText},
        {"garbage", "not an id\n", false, DevelopmentAccount::kDamagedText},
        {"cut short", "0123456789abcdef\n", true, DevelopmentAccount::kDamagedText},
        {"upper case", "0123456789ABCDEF0123456789ABCDEF\n", false,
         DevelopmentAccount::kDamagedText},
        {"empty", "", false, DevelopmentAccount::kDamagedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        DevelopmentAccount a;
        a.filePath = dir.Path(DevelopmentAccount::kFileName);
        if (c.content) TempFolder::Write(a.filePath, c.content);

        DevelopmentAccount::Answer warned = a.Next(c.loggedInBefore);
        EXPECT_TRUE(warned.id.empty());
        EXPECT_EQ(warned.status, c.status);
        if (c.content) {
            EXPECT_EQ(TempFolder::Read(a.filePath), c.content);
        } else {
            EXPECT_FALSE(fs::exists(a.filePath));
        }

        // Asked again, the player gets a new account; a damaged file is kept beside it.
        DevelopmentAccount::Answer fresh = a.Next(c.loggedInBefore);
        EXPECT_EQ(fresh.id.size(), 32u);
        EXPECT_EQ(TempFolder::Read(a.filePath), fresh.id + "\n");
        if (c.content) {
            EXPECT_EQ(TempFolder::Read(a.filePath + ".damaged"), c.content);
        }
        EXPECT_EQ(a.Next(true).id, fresh.id);
    }
}

TEST_F(AccountFile, AFileDamagedAgainIsKeptBesideTheFirst) {
    // Each may be the only key to an account the player wants back.
    account.filePath = folder.Path(DevelopmentAccount::kFileName);
    const std::string damaged[] = {"0123456789ABCDEF0123456789ABCDEF\n", "0123456789abcdef\n"};
    for (int i = 0; i < 2; ++i) {
        TempFolder::Write(account.filePath, damaged[i]);
        EXPECT_EQ(account.Next(true).status, DevelopmentAccount::kDamagedText);
        EXPECT_EQ(account.Next(true).id.size(), 32u);
    }
    EXPECT_EQ(TempFolder::Read(account.filePath + ".damaged"), damaged[0]);
    EXPECT_EQ(TempFolder::Read(account.filePath + ".damaged.2"), damaged[1]);
}

TEST_F(AccountFile, AHugeFileIsReportedWithoutBeingRead) {
    account.filePath = folder.Path(DevelopmentAccount::kFileName);
    TempFolder::Write(account.filePath, "0123456789abcdef0123456789abcdef\n");
    fs::resize_file(account.filePath, uintmax_t(3) << 30);  // sparse: no disk taken
    fs::permissions(folder.path(), fs::perms::all);         // the child may look in
    EXPECT_TRUE(pk::test::InChild(
        [&] { return account.Next(false).status == DevelopmentAccount::kDamagedText; },
        pk::test::kChildMemoryLimit));
    EXPECT_EQ(fs::file_size(account.filePath), uintmax_t(3) << 30) << "left as it is";
}

TEST_F(AccountFile, UnwritableFolderGivesAStatusAndNoLogin) {
    // A file where the folder should be: nothing can be written under it.
    TempFolder::Write(folder.Path("blocked"), "x");
    account.filePath = folder.Path("blocked") + "/" + DevelopmentAccount::kFileName;
    DevelopmentAccount::Answer a = account.Next(false);
    EXPECT_TRUE(a.id.empty());
    EXPECT_EQ(a.status, DevelopmentAccount::kWriteFailedText);
}

}  // namespace
}  // namespace pk::game
