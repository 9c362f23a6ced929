// The display-name panel against the real backend: taken, invalid and accepted names, the
// stored form of the name, and a returning account that skips the panel.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "game/data/data_controller.h"
#include "game/data/iap_manager.h"
#include "game/login/login_manager.h"
#include "tests/login/login_fixture.h"

namespace pk::game {
namespace {

using platform::Platform;
using testing::LoginRun;

using NamePanel = testing::LoginTest;

// Signs in on the desktop with this development account and waits for the panel or the lobby.
void SignIn(LoginRun& run, const std::string& account) {
    // The account is set before the scene opens and start is pressed, so the sign-in that follows
    // runs under this name.
    run.services().developmentAccount.setting = account;
    run.Open();
    run.parts().startButton->Press();
    // A fatal assertion in a helper leaves the helper alone, not the test, so callers that need
    // the panel assert PanelShown again themselves.
    ASSERT_TRUE(run.FramesUntil([&] { return run.PanelShown() || run.LobbyEntered(); }));
}

// Types a name and confirms it; true once an answer (a message or the lobby entry) came.
bool Confirm(LoginRun& run, const std::string& typed) {
    // Lines logged before this point are left out of the search; otherwise the refusal of an
    // earlier name would end the wait at once.
    size_t before = run.lines.size();
    run.parts().inputField->SetText(typed);
    run.parts().confirmButton->Press();
    return run.FramesUntil([&] {
        if (run.LobbyEntered()) return true;
        for (size_t i = before; i < run.lines.size(); ++i)
            for (const char* m : {LoginManager::kNameTakenText, LoginManager::kNameInvalidText,
                                  LoginManager::kInvalidAccessText})
                if (run.lines[i] == m) return true;
        return false;
    });
}

TEST_F(NamePanel, RefusedNamesKeepThePanelAndTheStoredFormIsTheBackends) {
    {
        // The first run ends with this block. Both runs work on the same data, so "Keeper" is
        // still taken when the second account asks for it.
        LoginRun first(data, Platform::Desktop);
        SignIn(first, "first-keeper");
        ASSERT_TRUE(first.PanelShown());
        ASSERT_TRUE(Confirm(first, "Keeper"));
        EXPECT_TRUE(first.LobbyEntered());
        EXPECT_EQ(DataController::Instance->userName, "Keeper");
    }

    LoginRun run(data, Platform::Desktop);
    SignIn(run, "second-keeper");
    ASSERT_TRUE(run.PanelShown());
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case refused[] = {
        {"keeper", LoginManager::kNameTakenText},  // taken, whatever the case
        {"ab", LoginManager::kNameInvalidText},
        {"    ", LoginManager::kNameInvalidText},
        {"　　　", LoginManager::kNameInvalidText},  // ideographic spaces
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.typed);
        // Three of the cases expect the same message, so the count has to grow by one each time; a
        // plain search would be satisfied by the previous refusal.
        int shown = run.CountLogged(c.message);
        ASSERT_TRUE(Confirm(run, c.typed));
        EXPECT_EQ(run.CountLogged(c.message), shown + 1);
        EXPECT_TRUE(run.PanelShown());
        EXPECT_FALSE(run.LobbyEntered());
        // A refused name must not reach the user data, not even for a moment that outlasts the
        // answer.
        EXPECT_TRUE(DataController::Instance->userName.empty());
    }

    // Two plain spaces in front and an ideographic one behind are dropped, and the three syllables
    // between them are what gets stored.
    ASSERT_TRUE(Confirm(run, "  용사님　"));
    EXPECT_TRUE(run.LobbyEntered());
    EXPECT_EQ(DataController::Instance->userName, "용사님");
    EXPECT_TRUE(run.Logged("용사님"));
}

// Laughter typed in single jamo goes to the backend and comes back as typed, in a form the
// fonts draw.
TEST_F(NamePanel, ANameInSingleJamoComesBackAsTyped) {
    LoginRun run(data, Platform::Desktop);
    SignIn(run, "jamo-keeper");
    ASSERT_TRUE(run.PanelShown());
    ASSERT_TRUE(Confirm(run, "ㅋㅋㅋ맨"));
    ASSERT_TRUE(run.LobbyEntered());
    EXPECT_EQ(DataController::Instance->userName, "ㅋㅋㅋ맨");
}

TEST_F(NamePanel, ANameWithoutASessionIsAnInvalidAccess) {
    LoginRun run(data, Platform::Desktop);
    run.Open();
    run.parts().inputField->SetText("Keeper");
    // Start was never pressed, so there is no session. The manager is called directly, without
    // going through the confirm button.
    run.parts().manager->SetUserName();
    ASSERT_TRUE(run.FramesUntil([&] { return run.Logged(LoginManager::kInvalidAccessText); }));
    EXPECT_FALSE(run.LobbyEntered());
}

TEST_F(NamePanel, AReturningAccountGoesStraightToTheLobby) {
    {
        LoginRun first(data, Platform::Desktop);
        SignIn(first, "");
        ASSERT_TRUE(first.PanelShown());
        ASSERT_TRUE(Confirm(first, "Returner"));
    }
    // No account is set here, so the lobby and the name "Returner" have to come from what the
    // first run left behind.
    LoginRun again(data, Platform::Desktop);
    again.Open();
    again.parts().startButton->Press();
    ASSERT_TRUE(again.FramesUntil([&] { return again.LobbyEntered(); }));
    EXPECT_FALSE(again.PanelShown());
    EXPECT_EQ(DataController::Instance->userName, "Returner");
    IAPManager* store = DataController::Instance->iAPManager.get();
    // The catalog may fill some frames after the lobby is entered, hence a second wait instead of
    // a direct check.
    EXPECT_TRUE(again.FramesUntil([&] { return !store->catalog().empty(); }));
    EXPECT_EQ(again.engine().prefs.GetInt(LoginManager::kLoginKey), 1);
}

}  // namespace
}  // namespace pk::game
