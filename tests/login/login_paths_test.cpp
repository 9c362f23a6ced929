// Every way through the start control, per platform, with the stand-in phone services and a
// real embedded backend: what is asked of each service, what the status line and floating
// messages say, what is stored and whether the name panel opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/paths.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/data/data_controller.h"
#include "game/data/iap_manager.h"
#include "game/data/refusal_text.h"
#include "game/login/login_manager.h"
#include "tests/login/login_fixture.h"

namespace pk::game {
namespace {

using platform::Platform;
using Script = platform::StandInAppUpdate::Script;
using testing::LoginRun;
using testing::LoginTest;

using LoginPaths = LoginTest;

// One row of the table below: the platform, the services' behaviour and the control pressed, then
// what must be seen afterwards.
struct PathCase {
    const char* what;
    Platform platform;
    Script update;
    const char* signInKey;
    bool guest;  // the guest control instead of the start control
    // Expected:
    int updateChecks, updatesStarted, authentications;
    int loginPreference;  // 0: not written
    const char* status;
    const char* floating;  // a floating message, or nullptr for none
    bool signedIn;         // an account came back and the name panel opened
};

const char* const kNoKey = "";
const char* const kOtherKey = "another-games-key-not-the-backends";

// The counts show how far each path gets. With an update offered, the row expects 1 check, 1
// update started and 0 authentications, so the sign-in is never reached, and a connection message
// floats up. A stored preference of 1 goes with the custom or device identifier, 2 with the games
// sign-in. Rows that end without an account expect 0.
const PathCase kPaths[] = {
    {"desktop: custom identifier", Platform::Desktop, Script::NoUpdate, testing::kGamesKey, false,
     0, 0, 0, 1, "", nullptr, true},
    {"android, no update: games sign-in", Platform::Android, Script::NoUpdate, testing::kGamesKey,
     false, 1, 0, 1, 2, LoginManager::kGoogleSignedInText, nullptr, true},
    {"android, update offered, the flow comes back", Platform::Android, Script::UpdateOffered,
     testing::kGamesKey, false, 1, 1, 0, 0, "", LoginManager::kConnectionErrorText, false},
    {"android, update request fails", Platform::Android, Script::RequestFails, testing::kGamesKey,
     false, 1, 0, 0, 0, "", LoginManager::kConnectionErrorText, false},
    {"android, update answer empty", Platform::Android, Script::EmptyAnswer, testing::kGamesKey,
     false, 1, 0, 0, 0, "", LoginManager::kConnectionErrorText, false},
    {"android, games sign-in refused", Platform::Android, Script::NoUpdate, kNoKey, false, 1, 0, 1,
     0, LoginManager::kGoogleFailedText, nullptr, false},
    {"android, guest, no update: device identifier", Platform::Android, Script::NoUpdate,
     testing::kGamesKey, true, 1, 0, 0, 1, "", nullptr, true},
    {"android, guest, update offered", Platform::Android, Script::UpdateOffered, testing::kGamesKey,
     true, 1, 1, 0, 0, "", LoginManager::kConnectionErrorText, false},
};

TEST_F(LoginPaths, EachPlatformPathThroughTheStandIns) {
    for (const PathCase& c : kPaths) {
        SCOPED_TRACE(c.what);
        // A folder for each row, so that the account count, the preference and the account file
        // can only come from this row's press.
        testing::TempFolder folder;
        // Replaces the folder that SetUp chose, before the run starts, so the backend file lands
        // where AccountCount looks for it.
        setenv("PIXELKEEP_DATA_DIR", folder.path().c_str(), 1);
        LoginRun run(folder, c.platform, c.update, c.signInKey);
        run.Open();
        ASSERT_TRUE(run.Logged("appUpdateManager Set"));
        bool android = c.platform == Platform::Android;
        // The scene asks for an update service and shows a guest control on Android only. The
        // checks below rely on this, since update() and signIn() are null on the desktop.
        ASSERT_EQ(run.update() != nullptr, android);
        ASSERT_EQ(run.parts().guestButton != nullptr, android);
        if (android) {
            // Prepared as the phone's service wants it, before any press.
            EXPECT_TRUE(run.signIn()->activated());
            EXPECT_TRUE(run.signIn()->debugLog());
            EXPECT_TRUE(run.signIn()->config().requestServerAuthCode);
            EXPECT_FALSE(run.signIn()->config().forceRefreshAuthCode);
            EXPECT_TRUE(run.signIn()->config().requestIdToken);
            EXPECT_EQ(run.signIn()->config().extraScopes, std::vector<std::string>{"profile"});
        }

        if (c.guest) {
            run.parts().guestButton->Press();
        } else {
            run.parts().startButton->Press();
        }
        DataController* data = DataController::Instance.get();
        ASSERT_NE(data, nullptr);
        // A login ends in something to wait for, the panel. A path that fails has no such sign, so
        // it gets a fixed number of frames in which anything wrong could still appear.
        if (c.signedIn) {
            ASSERT_TRUE(run.FramesUntil([&] { return run.PanelShown(); }))
                << run.parts().statusText->text << "\n"
                << ::testing::PrintToString(run.lines);
        } else {
            run.Settle();
        }

        if (android) {
            EXPECT_EQ(run.update()->infoRequests, c.updateChecks);
            EXPECT_EQ(run.update()->updatesStarted, c.updatesStarted);
            EXPECT_EQ(run.signIn()->authenticateCalls(), c.authentications);
        }
        // An update that was started and came back counts as failed, so both lines are logged and
        // the login goes no further.
        if (c.updatesStarted > 0) {
            EXPECT_TRUE(run.update()->lastOptions.immediate);
            EXPECT_FALSE(run.update()->lastOptions.allowAssetPackDeletion);
            EXPECT_TRUE(run.Logged("StartUpdateCoroutine"));
            EXPECT_TRUE(run.Logged("UpdateFailed"));
        }
        // HasKey tells a preference that was never written from one holding zero.
        if (c.loginPreference == 0) {
            EXPECT_FALSE(run.engine().prefs.HasKey(LoginManager::kLoginKey));
        } else {
            EXPECT_EQ(run.engine().prefs.GetInt(LoginManager::kLoginKey), c.loginPreference);
        }
        EXPECT_EQ(run.parts().statusText->text, c.status);
        // Floating messages are found through the log, and exactly one is expected, so a message
        // shown twice fails. Rows with nullptr check nothing here.
        if (c.floating) {
            EXPECT_EQ(run.CountLogged(c.floating), 1);
        }
        EXPECT_EQ(run.PanelShown(), c.signedIn);
        EXPECT_EQ(!data->userId.empty(), c.signedIn);
        // A row without a login expects 0, not -1: the backend has made its accounts table even
        // though nobody logged in.
        EXPECT_EQ(testing::AccountCount(folder), c.signedIn ? 1 : 0);
        // The store reads its products after every login, the name panel or not.
        if (c.signedIn) {
            // The catalog may arrive after the panel opens, so it is waited for. The other rows
            // have already settled.
            EXPECT_TRUE(run.FramesUntil([&] { return !data->iAPManager->catalog().empty(); }));
        } else {
            EXPECT_TRUE(data->iAPManager->catalog().empty());
        }
        // The account exists but has no name until the panel is answered, so the name is empty and
        // the lobby has not been entered.
        EXPECT_EQ(!data->entityId.empty(), c.signedIn);
        EXPECT_TRUE(data->userName.empty());
        EXPECT_FALSE(run.LobbyEntered());
        // Only the desktop makes an account file.
        EXPECT_EQ(std::filesystem::exists(folder.Path("account-id")),
                  c.platform == Platform::Desktop);
    }
}

// Each press must reach the login code and end there, with no login begun, no message and no file
// changed.
TEST_F(LoginPaths, OnAnIphoneTheStartControlDoesNothingAndWritesNothing) {
    LoginRun run(data, Platform::Ios);
    run.Open();
    run.engine().prefs.Flush();  // preferences are written by a worker
    std::string prefsBefore = testing::TempFolder::Read(data.Path("prefs.json"));
    for (int press = 0; press < 3; ++press)
        run.PressStart();
    // Shows that the presses did arrive. Without this the checks below would also pass if the
    // control were dead.
    EXPECT_EQ(run.CountLogged("Login Start"), 3);
    EXPECT_FALSE(run.Logged("Custom Login"));
    EXPECT_FALSE(run.Logged("Android Login"));
    EXPECT_FALSE(run.engine().prefs.HasKey(LoginManager::kLoginKey));
    EXPECT_EQ(run.parts().statusText->text, "");
    EXPECT_FALSE(run.PanelShown());
    EXPECT_TRUE(DataController::Instance->userId.empty());
    // Flushed again, so that a write caused by the presses would be in the file before the
    // comparison.
    run.engine().prefs.Flush();
    EXPECT_EQ(testing::TempFolder::Read(data.Path("prefs.json")), prefsBefore);
    EXPECT_FALSE(std::filesystem::exists(data.Path("account-id")));
    EXPECT_EQ(testing::AccountCount(data), 0);
}

// The phone's own sign-in succeeds and only the backend says no, so the status line first reports
// success and then the refusal.
TEST_F(LoginPaths, BackendRefusalShowsItsReasonAndStoresNothing) {
    // The phone's codes are signed with a key the backend does not hold.
    LoginRun run(data, Platform::Android, Script::NoUpdate, kOtherKey);
    run.Open();
    run.PressStart();
    // Ends on any text other than the success message, an empty one included. It therefore depends
    // on PressStart having run enough frames for the sign-in to set the status first.
    ASSERT_TRUE(run.FramesUntil(
        [&] { return run.parts().statusText->text != LoginManager::kGoogleSignedInText; }));
    // The player reads why in Korean; the backend's own words go to the log.
    EXPECT_EQ(run.parts().statusText->text,
              "Google 로그인이 만료되었습니다. 다시 로그인해 주세요.");
    bool logged = false;
    // A match at position 0 means the line begins with this text; whatever follows it is left
    // open.
    for (const std::string& line : run.lines)
        logged =
            logged || line.find("1005 InvalidAuthCode: the games sign-in authorisation code") == 0;
    EXPECT_TRUE(logged) << ::testing::PrintToString(run.lines);
    EXPECT_FALSE(run.engine().prefs.HasKey(LoginManager::kLoginKey));
    EXPECT_TRUE(DataController::Instance->userId.empty());
    EXPECT_FALSE(run.PanelShown());
    EXPECT_EQ(testing::AccountCount(data), 0);
}

TEST_F(LoginPaths, ADamagedLocalDatabaseIsSaidWithItsFolderAndLeftAsItIs) {
    const std::string damaged = "this is not a database\n";
    data.Write(data.Path("backend.sqlite"), damaged);
    LoginRun run(data, Platform::Desktop);
    run.Open();
    run.PressStart();
    ASSERT_TRUE(run.FramesUntil([&] { return !run.parts().statusText->text.empty(); }));
    EXPECT_EQ(run.parts().statusText->text,
              std::string(kLocalDataText) + "\n" + LoginManager::ShownPath(DataFolder()));
    EXPECT_FALSE(run.PanelShown());
    EXPECT_EQ(testing::TempFolder::Read(data.Path("backend.sqlite")), damaged);
}

TEST(ShownPath, TheHomeFolderIsShownAsATildeOnlyWhenThePathIsInsideIt) {
    const char* before = std::getenv("HOME");
    std::string saved = before ? before : "";
    struct Case {
        const char* home;
        const char* path;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/ann", "/home/ann/.local/share/pixelkeep", "~/.local/share/pixelkeep"},
        {"/home/ann/", "/home/ann/.local/share/pixelkeep", "/home/ann/.local/share/pixelkeep"},
        {"/home/ann", "/home/anna/.local/share/pixelkeep", "/home/anna/.local/share/pixelkeep"},
        {"/home/ann", "/srv/pixelkeep", "/srv/pixelkeep"},
        {"/", "/srv/pixelkeep", "/srv/pixelkeep"},
    };
    for (const Case& c : cases) {
        setenv("HOME", c.home, 1);
        EXPECT_EQ(LoginManager::ShownPath(c.path), c.shown) << c.home << " " << c.path;
    }
    if (before)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}

// The second press comes while the panel from the first is open, and must log in again instead of
// being refused.
TEST_F(LoginPaths, TwoGamesSignInsInOneSecondBothLogIn) {
    LoginRun run(data, Platform::Android);
    run.Open();
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        run.parts().startButton->Press();
        // Waits for the count to equal the press number, so the second round cannot pass on the
        // line logged by the first.
        ASSERT_TRUE(
            run.FramesUntil([&] { return run.CountLogged("Server auth code received") == press; }));
        run.Settle();
        EXPECT_EQ(run.parts().statusText->text, LoginManager::kGoogleSignedInText);
        EXPECT_TRUE(run.PanelShown());
    }
    EXPECT_EQ(run.signIn()->authenticateCalls(), 2);
    // Both sign-ins are for the same player, so the second finds the first one's account and adds
    // none.
    EXPECT_EQ(testing::AccountCount(data), 1);
}

// Takes two presses: the first only reports the damage and leaves the file as it was, the second
// goes on to a new account.
TEST_F(LoginPaths, DesktopAccountFileDamagedIsSaidAndKeptBeforeANewAccount) {
    data.Write(data.Path("account-id"), "garbage\n");
    LoginRun run(data, Platform::Desktop);
    run.Open();
    run.PressStart();
    EXPECT_EQ(run.parts().statusText->text, DevelopmentAccount::kDamagedText);
    EXPECT_TRUE(DataController::Instance->userId.empty());
    EXPECT_EQ(testing::TempFolder::Read(data.Path("account-id")), "garbage\n");

    run.parts().startButton->Press();
    ASSERT_TRUE(run.FramesUntil([&] { return run.PanelShown(); }));
    // The damaged content is kept under another name, so making the new account does not destroy
    // it.
    EXPECT_EQ(testing::TempFolder::Read(data.Path("account-id.damaged")), "garbage\n");
}

TEST_F(LoginPaths, DesktopAccountFileLostAfterALoginIsSaidBeforeANewAccount) {
    {
        // This run ends with its block, so the next one starts a new engine on the preferences and
        // backend file it left behind.
        LoginRun first(data, Platform::Desktop);
        first.Open();
        first.parts().startButton->Press();
        ASSERT_TRUE(first.FramesUntil([&] { return first.PanelShown(); }));
    }
    // Only the account file goes. What remains in the folder is all that can tell the next run
    // that someone has logged in here before.
    std::filesystem::remove(data.Path("account-id"));
    LoginRun run(data, Platform::Desktop);
    run.Open();
    run.PressStart();
    EXPECT_EQ(run.parts().statusText->text, DevelopmentAccount::kMissingText);
    EXPECT_FALSE(std::filesystem::exists(data.Path("account-id")));
    // The first press warns without creating an account, so the count stays at 1 until the second
    // press makes it 2. The old account remains in the backend.
    EXPECT_EQ(testing::AccountCount(data), 1);

    run.parts().startButton->Press();
    ASSERT_TRUE(run.FramesUntil([&] { return run.PanelShown(); }));
    EXPECT_EQ(testing::AccountCount(data), 2);
}

// Covers both sources of the identifier: the account file the game makes, and one given as a
// setting.
TEST_F(LoginPaths, TheAccountIdentifierIsNeverLoggedOrShown) {
    std::string id;
    {
        LoginRun run(data, Platform::Desktop);
        run.Open();
        run.parts().startButton->Press();
        ASSERT_TRUE(run.FramesUntil([&] { return run.PanelShown(); }));
        id = testing::TempFolder::Read(data.Path("account-id"));
        // Drops the file's last character, so that a trailing line break cannot keep the search
        // from matching.
        id.pop_back();
        for (const std::string& line : run.lines)
            EXPECT_EQ(line.find(id), std::string::npos) << line;
        EXPECT_EQ(run.parts().statusText->text.find(id), std::string::npos);
    }
    {
        LoginRun run(data, Platform::Desktop);
        // Set before the scene is opened and the control pressed, so the login uses this
        // identifier. The folder is the one from the run above, whose account was never named.
        run.services().developmentAccount.setting = "7316";
        run.Open();
        run.parts().startButton->Press();
        ASSERT_TRUE(run.FramesUntil([&] { return run.PanelShown(); }));
        for (const std::string& line : run.lines)
            EXPECT_EQ(line.find("7316"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace pk::game
