// Logins, sessions and display names.
#include <ctime>
#include <set>
#include <tuple>
#include <vector>

#include "backend/api/operations.h"
#include "backend/store/sql_connection.h"
#include "common/games_auth_code.h"
#include "engine/platform/games_sign_in.h"
#include "tests/backend/backend_fixture.h"

namespace pk::backend::test {
namespace {

// Logs players in by custom id, device id and games code, and checks the accounts, sessions and
// display names that result. Most tests send a request, compare the error code or the decoded
// LoginAnswer, and then log in again or query a table to see what was really stored. Time matters
// in several of them: clockShift_ moves the service's clock, while the expiry of games codes is
// worked out here from the real one. Changes to settings_ take effect through StartBackend, so
// they come before it.
class LoginTest : public BackendTest {};
PK_BACKEND_SUITE(LoginTest);

const std::string kCustom(op::kLoginWithCustomId);
const std::string kDevice(op::kLoginWithDeviceId);
const std::string kGames(op::kLoginWithGamesAuthCode);

// The three kinds of login differ only in the name of the field that carries the id, so the caller
// passes that name. The display name is requested every time.
Json LoginBody(const char* field, const std::string& id, bool create = true) {
    return Json{
        {"titleId", kTitle}, {field, id}, {"createAccount", create}, {"getDisplayName", true}};
}

// The fill constructor of std::string repeats a single byte. This repeats a whole string, which a
// character of several UTF-8 bytes needs.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The real time, which does not follow clockShift_. A test that has moved the service's clock must
// add the shift itself.
int64_t Now() {
    return static_cast<int64_t>(std::time(nullptr));
}

TEST_P(LoginTest, EachKindCreatesTheAccountOnceAndFindsItAgain) {
    struct Case {
        std::string path;
        const char* field;
        std::string id;
        std::string idAgain;  // a games code is used once: the next login brings a new one
    };
    // The two games codes name the same player but expire one second apart, which makes them
    // different codes. Sending the same one twice would be refused.
    const Case cases[] = {
        {kCustom, "customId", "1234", "1234"},
        {kDevice, "deviceId", "device-abc", "device-abc"},
        {kGames, "authCode", IssueGamesAuthCode(kGamesKey, "g-player-1", Now() + 300),
         IssueGamesAuthCode(kGamesKey, "g-player-1", Now() + 301)},
    };
    std::set<std::string> accounts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpReply first = Post(c.path, LoginBody(c.field, c.id));
        ASSERT_EQ(first.status, 200) << first.body.dump();
        LoginAnswer a = FromJsonAs<LoginAnswer>(first.body);
        EXPECT_TRUE(a.newlyCreated);
        EXPECT_FALSE(a.displayName.has_value()) << "a new account has no display name";
        EXPECT_EQ(a.entity.type, kPlayerEntityType);
        EXPECT_EQ(a.sessionToken.size(), 64u);

        HttpReply again = Post(c.path, LoginBody(c.field, c.idAgain));
        ASSERT_EQ(again.status, 200) << again.body.dump();
        LoginAnswer b = FromJsonAs<LoginAnswer>(again.body);
        EXPECT_FALSE(b.newlyCreated);
        EXPECT_EQ(b.accountId, a.accountId);
        EXPECT_EQ(b.entity.id, a.entity.id);
        // The second login opens a session of its own and does not hand out the first token again.
        EXPECT_NE(b.sessionToken, a.sessionToken);
        accounts.insert(a.accountId);
    }
    EXPECT_EQ(accounts.size(), 3u) << "three different logins, three accounts";
}

TEST_P(LoginTest, ANewAccountStartsWithTheConfiguredBalances) {
    LoginAnswer a = Login("starter");
    EXPECT_EQ(Balance(a.sessionToken), 50);
}

// Each refusal has its own code, and a valid games code at the end shows that the refusals before
// it were not caused by a broken sign-in.
TEST_P(LoginTest, RefusedLogins) {
    // No account and no permission to create one.
    EXPECT_TRUE(
        IsError(Post(kCustom, LoginBody("customId", "ghost", false)), ErrorCode::AccountNotFound));
    // Another title.
    Json other = LoginBody("customId", "1234");
    other["titleId"] = "another-game";
    EXPECT_TRUE(IsError(Post(kCustom, other), ErrorCode::InvalidTitleId));
    // Games codes: another key, expired, altered, garbage.
    std::string good = IssueGamesAuthCode(kGamesKey, "g-player", Now() + 300);
    std::string altered = good;
    // The player id stands readable in the code, and the replacement is just as long, so only the
    // name changes while the rest, signature included, stays as issued. Such a code must not sign
    // in the other player.
    altered.replace(altered.find("g-player"), 8, "g-playe2");
    for (const std::string& code :
         {IssueGamesAuthCode("some-other-key-0123456789", "g-player", Now() + 300),
          IssueGamesAuthCode(kGamesKey, "g-player", Now() - 1),
          IssueGamesAuthCode(kGamesKey, "g-player", Now() + 2 * 3600), altered,
          std::string("not a code")}) {
        // The five codes are signed with another key, expired a second ago, valid for longer than
        // the service accepts at two hours, changed after signing, and not a code at all. All get
        // the same answer.
        EXPECT_TRUE(IsError(Post(kGames, LoginBody("authCode", code)), ErrorCode::InvalidAuthCode))
            << code;
    }
    // The untouched code still works, so refusing its altered copy did not use it up.
    EXPECT_EQ(Post(kGames, LoginBody("authCode", good)).status, 200);
}

TEST_P(LoginTest, TheGamesSignInStandInSignsPlayersIn) {
    platform::StandInGamesSignIn signIn(kGamesKey, "desk-player");
    EXPECT_EQ(signIn.ServerAuthCode(), "") << "no code before the sign-in";
    bool ok = false;
    signIn.Authenticate([&](bool success) { ok = success; });
    ASSERT_TRUE(ok);
    std::string code = signIn.ServerAuthCode();
    LoginAnswer first = FromJsonAs<LoginAnswer>(Post(kGames, LoginBody("authCode", code)).body);
    EXPECT_FALSE(first.accountId.empty());
    // A code is accepted once: one seen on its way cannot sign anybody in again.
    EXPECT_TRUE(IsError(Post(kGames, LoginBody("authCode", code)), ErrorCode::InvalidAuthCode));
    // This sign-in has to produce a code other than the first, which is already used up. What ties
    // both logins to one account is the player id.
    platform::StandInGamesSignIn later(kGamesKey, "desk-player", 1800);
    later.Authenticate([&](bool success) { ok = success; });
    LoginAnswer second =
        FromJsonAs<LoginAnswer>(Post(kGames, LoginBody("authCode", later.ServerAuthCode())).body);
    EXPECT_EQ(first.accountId, second.accountId) << "one games player, one account";

    // Without a key the stand-in behaves like a phone whose sign-in failed.
    platform::StandInGamesSignIn unconfigured("", "desk-player");
    // ok is still true from the sign-in before, so the check below also proves that the callback
    // ran and reported a failure.
    unconfigured.Authenticate([&](bool success) { ok = success; });
    EXPECT_FALSE(ok);
    EXPECT_EQ(unconfigured.ServerAuthCode(), "");
}

TEST_P(LoginTest, ARefusedGamesLoginLeavesItsCodeGood) {
    struct Case {
        const char* why;
        Json body;          // with the code, refused
        ErrorCode refused;  // and why
        int loginsPerMinute;
    };
    Json wrongTitle = LoginBody("authCode", "");
    wrongTitle["titleId"] = "another-game";
    const Case cases[] = {
        {"another title", wrongTitle, ErrorCode::InvalidTitleId, 600},
        {"no account and none to be made", LoginBody("authCode", "", false),
         ErrorCode::AccountNotFound, 600},
        {"over the login limit", LoginBody("authCode", ""), ErrorCode::TooManyRequests, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        settings_.loginsPerMinute = c.loginsPerMinute;
        StartBackend();
        if (c.loginsPerMinute == 1) Login("uses-the-one-login");
        std::string code =
            IssueGamesAuthCode(kGamesKey, "refused-" + std::to_string(n++), Now() + 300);
        Json body = c.body;
        body["authCode"] = code;
        EXPECT_TRUE(IsError(Post(kGames, body), c.refused));
        settings_.loginsPerMinute = 600;
        StartBackend();  // a new minute's allowance
        HttpReply later = Post(kGames, LoginBody("authCode", code));
        EXPECT_EQ(later.status, 200) << later.body.dump();
        EXPECT_TRUE(IsError(Post(kGames, LoginBody("authCode", code)), ErrorCode::InvalidAuthCode))
            << "used by the login that went through";
    }
}

// The code is valid for the key the service normally has. With the key cleared the answer must be
// FeatureDisabled and not InvalidAuthCode.
TEST_P(LoginTest, GamesSignInIsOffWithoutItsKey) {
    settings_.gamesSignInKey.clear();
    StartBackend();
    std::string code = IssueGamesAuthCode(kGamesKey, "g-player", Now() + 300);
    EXPECT_TRUE(IsError(Post(kGames, LoginBody("authCode", code)), ErrorCode::FeatureDisabled));
}

// The id holds a quote, a statement and a comment mark. Finding the same account on the second
// login shows that the table still exists and that the id was stored whole, not cut down to the x
// in front of the quote.
TEST_P(LoginTest, QuotesAndSqlInIdentifiersAreJustData) {
    const std::string tricky = "x'); DROP TABLE accounts; --\"";
    LoginAnswer a = Login(tricky);
    LoginAnswer b = Login("x");
    EXPECT_NE(a.accountId, b.accountId);
    EXPECT_EQ(Login(tricky).accountId, a.accountId);
}

TEST_P(LoginTest, PlayerCallsNeedAValidSession) {
    LoginAnswer a = Login("session-owner");
    // A new call that needs a session belongs in this list. The bodies sent are empty, so calls
    // with required fields also show that the session is checked before the parameters.
    const std::string calls[] = {
        std::string(op::kUpdateDisplayName), std::string(op::kGetObjects),
        std::string(op::kSetObjects),        std::string(op::kGetStatistics),
        std::string(op::kUpdateStatistics),  std::string(op::kGetInventory),
        std::string(op::kSubtractCurrency),  std::string(op::kGetTitleData),
        std::string(op::kGetCatalog),        std::string(op::kPurchaseItem),
        std::string(op::kValidateReceipt),
    };
    // Has the length of a real token but belongs to nobody, so it passes any check of length and
    // must fail on the lookup. The text "short" covers the other case.
    std::string unknown(64, 'a');
    for (const std::string& path : calls) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(IsError(Post(path, Json::object()), ErrorCode::NotAuthenticated));
        EXPECT_TRUE(IsError(Post(path, Json::object(), unknown), ErrorCode::NotAuthenticated));
        EXPECT_TRUE(IsError(Post(path, Json::object(), "short"), ErrorCode::NotAuthenticated));
    }
    // The session works until it expires.
    EXPECT_EQ(Post(std::string(op::kGetInventory), Json::object(), a.sessionToken).status, 200);
    // One second past the lifetime is enough. The session is not ended by hand; it fails because
    // the service compares its expiry with the shifted clock.
    clockShift_ = settings_.sessionLifetimeSeconds + 1;
    HttpReply expired = Post(std::string(op::kGetInventory), Json::object(), a.sessionToken);
    EXPECT_TRUE(IsError(expired, ErrorCode::NotAuthenticated));
    // The error code is the same as for an unknown token, so only the message tells the player
    // that the session ran out.
    EXPECT_NE(expired.body.value("message", "").find("expired"), std::string::npos);
    // A new login gives a working session again.
    EXPECT_EQ(
        Post(std::string(op::kGetInventory), Json::object(), Login("session-owner").sessionToken)
            .status,
        200);
}

TEST_P(LoginTest, AnAccountKeepsOnlyItsNewestSessions) {
    settings_.maxSessionsPerAccount = 3;
    StartBackend();
    std::vector<std::string> tokens;
    for (int i = 0; i < 8; ++i)
        tokens.push_back(Login("busy").sessionToken);
    LoginAnswer other = Login("bystander");
    // Counts the whole table: three sessions left of eight, plus the one of the other account.
    // Ended sessions are therefore deleted rows, and the limit holds for each account by itself.
    EXPECT_EQ(RawQuery("SELECT COUNT(*) FROM sessions").Int(0, 0), 3 + 1);
    const std::string kInventory(op::kGetInventory);
    for (size_t i = 0; i < tokens.size(); ++i) {
        SCOPED_TRACE(i);
        HttpReply r = Post(kInventory, Json::object(), tokens[i]);
        // 8 - 3 = 5, so the tokens 0 to 4 have been ended and 5 to 7 still work.
        if (i < tokens.size() - 3) {
            EXPECT_TRUE(IsError(r, ErrorCode::NotAuthenticated)) << "the oldest were ended";
        } else {
            EXPECT_EQ(r.status, 200) << r.body.dump();
        }
    }
    EXPECT_EQ(Post(kInventory, Json::object(), other.sessionToken).status, 200);
}

TEST_P(LoginTest, ExpiredSessionsAndUsedCodesArePurged) {
    Login("early");
    std::string code = IssueGamesAuthCode(kGamesKey, "g-purge", Now() + 300);
    ASSERT_EQ(Post(kGames, LoginBody("authCode", code)).status, 200);
    clockShift_ = 2 * 3600;  // past the used code's lifetime, within the sessions'
    Login("late");
    // After two hours all three sessions are still valid, so there is nothing to delete.
    EXPECT_EQ(store_->DeleteExpiredSessions(Now() + clockShift_), 0);
    EXPECT_EQ(RawQuery("SELECT COUNT(*) FROM used_auth_codes").Int(0, 0), 0);
    // At 25 hours the two sessions from the start have expired. The third was opened two hours
    // later, is 23 hours old and must survive.
    EXPECT_EQ(store_->DeleteExpiredSessions(Now() + 25 * 3600), 2) << "the two first sessions";
    EXPECT_EQ(RawQuery("SELECT COUNT(*) FROM sessions").Int(0, 0), 1);
}

TEST_P(LoginTest, LoginsAndNewAccountsAreLimitedPerAddress) {
    // The two limits are set apart so that each can be reached alone: two new accounts fit into a
    // minute, and six logins of any kind.
    settings_.loginsPerMinute = 6;
    settings_.newAccountsPerMinute = 2;
    StartBackend();
    struct Step {
        const char* customId;
        bool allowed;
    };
    // The refused login of c still counts as a try, which makes the third a in the list the sixth
    // and last allowed one. The a after it is refused although its account exists, so only the
    // login limit can be the cause.
    const Step steps[] = {
        {"a", true},  {"b", true}, {"c", false},  // the third new account
        {"a", true},  {"b", true}, {"a", true},   // six logins tried
        {"a", false},                             // the seventh
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.customId);
        HttpReply r = Post(kCustom, LoginBody("customId", step.customId));
        if (step.allowed) {
            EXPECT_EQ(r.status, 200) << r.body.dump();
        } else {
            EXPECT_TRUE(IsError(r, ErrorCode::TooManyRequests));
            EXPECT_EQ(r.status, 429);
        }
    }
    // Only a and b were created. The refused c must not leave an account behind.
    EXPECT_EQ(RawQuery("SELECT COUNT(*) FROM accounts").Int(0, 0), 2);
}

TEST_P(LoginTest, SessionsAreStoredOnlyAsHashes) {
    LoginAnswer a = Login("hashed");
    SqlResult rows = RawQuery("SELECT token_hash FROM sessions");
    ASSERT_EQ(rows.Rows(), 1u);
    // The token is 64 characters long as well, so the length check below could not tell it from
    // its hash. This search does.
    EXPECT_EQ(rows.Text(0, 0).find(a.sessionToken), std::string::npos);
    EXPECT_EQ(rows.Text(0, 0).size(), 64u) << "SHA-256 in hex";
}

// --- Display names

class DisplayNameTest : public BackendTest {};
PK_BACKEND_SUITE(DisplayNameTest);

TEST_P(DisplayNameTest, NameRules) {
    LoginAnswer a = Login("namer");
    const std::string path(op::kUpdateDisplayName);
    struct Case {
        Json name;
        int code;  // 0: accepted
    };
    const Case cases[] = {
        {"", 1000},
        {"ab", 1000},
        {"abc", 0},
        {std::string(25, 'k'), 0},
        {std::string(26, 'k'), 1000},
        {"용사님", 0},          // three characters, nine bytes
        {Repeat("용", 25), 0},  // counted in characters, not bytes
        {Repeat("용", 26), 1000},
        {"tab\there", 1000},
        {"new\nline", 1000},
        {"del\x7f", 1000},
        {"c1\xc2\x85x", 1000},
        {"   ", 1000},                                   // blank
        {"\xe3\x80\x80\xe3\x80\x80\xe3\x80\x80", 1000},  // ideographic spaces
        {"Rook\xe2\x80\x8b", 1000},                      // zero-width space
        {"Ro\xe2\x80\x8dok", 1000},                      // zero-width joiner
        {"\xe2\x80\xaeRook", 1000},                      // right-to-left override
        {"\xef\xbb\xbfRook", 1000},                      // byte order mark
        {"\xe3\x85\xa4\xe3\x85\xa4\xe3\x85\xa4", 1000},  // Hangul fillers that draw nothing
        {"Ro\xc2\xadok", 1000},                          // soft hyphen
        {"Ro\xee\x80\x80ok", 1000},                      // private use
        {"\xe2\xa0\x80\xe2\xa0\x80\xe2\xa0\x80", 1000},  // braille blanks that look empty
        {"Ro\xe2\xa0\x80ok", 1000},
        {"S\xd0\xb0r\xd0\xb0", 1000},  // Sara with Cyrillic a: mixed look-alike scripts
        {"S\xce\xbfra", 1000},         // Greek omicron in a Latin name
        {"\xd1\x81\xd0\xb0\xd1\x85\xd0\xbe\xd1\x80", 1000},  // only Cyrillic that looks Latin
        {"\xce\x91\xce\x92\xce\x95", 1000},                  // only Greek that looks Latin
        {"Ab1\xd9\xa1", 1000},                               // digits of two systems
        {"\xcc\x81"
         "abc",
         1000},  // a mark on no letter
        {"ab \xcc\x81"
         "c",
         1000},
        {"a" + Repeat("\xcc\x81", 24) + "bc", 1000},  // 24 marks stacked on one letter
        {"q\xcc\x81\xcc\x88\xcc\x84\xcc\x86"
         "bc",
         0},                                                      // four marks are still a letter
        {"Nguy\xe1\xbb\x85n", 0},                                 // Vietnamese
        {"\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd", 0},                  // a Cyrillic name
        {"\xec\x9a\xa9\xec\x82\xacKim", 0},                       // Hangul with Latin
        {"\xe3\x85\x8b\xe3\x85\x8b\xe3\x85\x8b\xeb\xa7\xa8", 0},  // compatibility jamo
        {5, 1000},
        {Json::array(), 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.dump(-1, ' ', true, Json::error_handler_t::replace));
        HttpReply reply = Post(path, {{"displayName", c.name}}, a.sessionToken);
        if (c.code == 0) {
            ASSERT_EQ(reply.status, 200) << reply.body.dump();
            EXPECT_EQ(reply.body["displayName"], c.name);
        } else {
            EXPECT_TRUE(IsError(reply, static_cast<ErrorCode>(c.code)));
        }
    }
    // Bytes that are not UTF-8 never reach the rules: the body is not JSON text.
    EXPECT_TRUE(IsError(PostRaw(path, "{\"displayName\":\"bad\xff\xfe\"}", a.sessionToken),
                        ErrorCode::InvalidParameters));
}

TEST_P(DisplayNameTest, NamesAreUniqueWithoutRegardToCase) {
    LoginAnswer a = Login("first");
    LoginAnswer b = Login("second");
    const std::string path(op::kUpdateDisplayName);
    ASSERT_EQ(Post(path, {{"displayName", "Keeper"}}, a.sessionToken).status, 200);
    // Another account can take neither the exact name nor one that differs only in case, because
    // names are compared in a folded form.
    EXPECT_TRUE(IsError(Post(path, {{"displayName", "Keeper"}}, b.sessionToken),
                        ErrorCode::NameNotAvailable));
    EXPECT_TRUE(IsError(Post(path, {{"displayName", "kEEPER"}}, b.sessionToken),
                        ErrorCode::NameNotAvailable));
    // Letters beyond ASCII fold as well.
    ASSERT_EQ(Post(path, {{"displayName", "ÅSA"}}, b.sessionToken).status, 200);
    // Lowering only ASCII letters would turn ÅSA into Åsa, which still differs from åsa, and the
    // name would wrongly be free.
    EXPECT_TRUE(
        IsError(Post(path, {{"displayName", "åsa"}}, a.sessionToken), ErrorCode::NameNotAvailable));
    // The owner may keep or re-case its own name; the answer is the name as stored.
    HttpReply own = Post(path, {{"displayName", "KEEPER"}}, a.sessionToken);
    // The new spelling folds to the name the account already holds. The uniqueness check must not
    // count the account's own entry as taken.
    ASSERT_EQ(own.status, 200);
    EXPECT_EQ(own.body["displayName"], "KEEPER");
    // The login shows the name.
    LoginAnswer again = Login("first");
    ASSERT_TRUE(again.displayName.has_value());
    EXPECT_EQ(*again.displayName, "KEEPER");
}

TEST_P(DisplayNameTest, NamesAreStoredInOneFormAndLookAlikesCollide) {
    LoginAnswer a = Login("shaper");
    const std::string path(op::kUpdateDisplayName);
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case forms[] = {
        {"  Rook  ", "Rook"},
        // Kept as typed, which the fonts draw: no compatibility mapping in the stored form.
        {"\xef\xbc\xb2\xef\xbd\x8f\xef\xbd\x8f\xef\xbd\x8b",
         "\xef\xbc\xb2\xef\xbd\x8f\xef\xbd\x8f\xef\xbd\x8b"},  // full-width letters
        {"\xe3\x85\x8b\xe3\x85\x8b\xe3\x85\x8b\xeb\xa7\xa8",
         "\xe3\x85\x8b\xe3\x85\x8b\xe3\x85\x8b\xeb\xa7\xa8"},            // laughter typed in jamo
        {"\xe3\x80\x80Rook\xe3\x80\x80\xe3\x80\x80Rook", "Rook  Rook"},  // ideographic spaces
        {"a\xc2\xa0"
         "b",
         "a b"},                          // no-break space
        {"Cafe\xcc\x81", "Caf\xc3\xa9"},  // e + combining acute
        {"\xe1\x84\x8b\xe1\x85\xad\xe1\x86\xbc\xec\x82\xac\xeb\x8b\x98",
         "\xec\x9a\xa9\xec\x82\xac\xeb\x8b\x98"},  // jamo of 용 join into the syllable
    };
    for (const Case& c : forms) {
        SCOPED_TRACE(c.typed);
        HttpReply reply = Post(path, {{"displayName", c.typed}}, a.sessionToken);
        ASSERT_EQ(reply.status, 200) << reply.body.dump();
        EXPECT_EQ(reply.body["displayName"], c.stored);
        a = Login("shaper");  // a fresh session each time: an account keeps only a few
        EXPECT_EQ(*a.displayName, c.stored);
    }
    ASSERT_EQ(Post(path, {{"displayName", "Rook"}}, a.sessionToken).status, 200);
    LoginAnswer b = Login("mimic");
    const char* lookAlikes[] = {
        "Rook ", "ROOK", "\xef\xbc\xb2\xef\xbc\xaf\xef\xbc\xaf\xef\xbc\xab",  // ＲＯＯＫ
    };
    for (const char* name : lookAlikes) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsError(Post(path, {{"displayName", name}}, b.sessionToken),
                            ErrorCode::NameNotAvailable));
    }
    EXPECT_TRUE(IsError(Post(path, {{"displayName", "Rook\xe2\x80\x8b"}}, b.sessionToken),
                        ErrorCode::InvalidParameters))
        << "a zero-width space is refused, not a second Rook";
    // One look, one owner.
    struct Pair {
        const char* owned;
        const char* mimic;
    };
    const Pair looks[] = {
        {"Kim", "Kirn"},                                       // rn reads as m
        {"Hill", "HiII"},                                      // capital I reads as l
        {"Sira", "S\xc4\xb1ra"},                               // dotless i
        {"\xe3\x85\x8b\xe3\x85\x8b\xe3\x85\x8b\xeb\xa7\xa8",   // compatibility jamo and
         "\xe1\x84\x8f\xe1\x84\x8f\xe1\x84\x8f\xeb\xa7\xa8"},  // the conjoining ones
    };
    for (const Pair& p : looks) {
        SCOPED_TRACE(p.mimic);
        ASSERT_EQ(Post(path, {{"displayName", p.owned}}, a.sessionToken).status, 200);
        EXPECT_TRUE(IsError(Post(path, {{"displayName", p.mimic}}, b.sessionToken),
                            ErrorCode::NameNotAvailable));
        a = Login("shaper");
        b = Login("mimic");
    }
    // Full case folding: ß folds to ss.
    ASSERT_EQ(Post(path,
                   {{"displayName",
                     "Stra\xc3\x9f"
                     "e"}},
                   b.sessionToken)
                  .status,
              200);
    EXPECT_TRUE(IsError(Post(path, {{"displayName", "STRASSE"}}, a.sessionToken),
                        ErrorCode::NameNotAvailable));
}

TEST_P(DisplayNameTest, NamesStoredBeforeLooksWereComparedGetTheirsAndTheOlderOwnerKeepsIt) {
    LoginAnswer older = Login("older");
    LoginAnswer newer = Login("newer");
    LoginAnswer later = Login("later");
    // What a store written before looks were kept holds: names alike in look, with no look.
    for (auto [account, name, key, created] : {std::tuple{older.accountId, "Kirn", "kirn", 100},
                                               std::tuple{newer.accountId, "Kim", "kim", 200}}) {
        RawQuery("UPDATE accounts SET display_name = '" + std::string(name) + "', name_key = '" +
                 key + "', name_skeleton = NULL, created_at = " + std::to_string(created) +
                 " WHERE account_id = '" + account + "'");
    }
    StartBackend();
    EXPECT_EQ(*Login("older").displayName, "Kirn");
    EXPECT_EQ(*Login("newer").displayName, "Kim") << "a name stays as it was";
    SqlResult looks =
        RawQuery("SELECT name_skeleton FROM accounts WHERE account_id = '" + older.accountId + "'");
    EXPECT_EQ(looks.Text(0, 0), "kirn");
    const std::string path(op::kUpdateDisplayName);
    for (const char* name : {"kirn", "Kim", "KIM"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsError(Post(path, {{"displayName", name}}, later.sessionToken),
                            ErrorCode::NameNotAvailable));
    }
    EXPECT_EQ(Post(path, {{"displayName", "Kimchi"}}, later.sessionToken).status, 200);
}

TEST_P(DisplayNameTest, QuotesAndSqlInNamesAreStoredAsTyped) {
    LoginAnswer a = Login("quoter");
    LoginAnswer b = Login("other");
    const std::string path(op::kUpdateDisplayName);
    // Put into a query as text, this would make its condition true for every row, so a rename or a
    // lookup could reach other accounts.
    const std::string name = "x' OR '1'='1";
    HttpReply reply = Post(path, {{"displayName", name}}, a.sessionToken);
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
    EXPECT_EQ(reply.body["displayName"], name);
    // The other account's name is untouched and still free to set.
    EXPECT_EQ(Post(path, {{"displayName", "Robert'); --"}}, b.sessionToken).status, 200);
    // Both names are read back through a login. Each account has exactly its own, so neither
    // update touched the other row.
    EXPECT_EQ(*Login("quoter").displayName, name);
    EXPECT_EQ(*Login("other").displayName, "Robert'); --");
}

}  // namespace
}  // namespace pk::backend::test
