// Operator calls, the HTTP edge (malformed and oversized requests, health) and content files.
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "backend/api/operations.h"
#include "backend/service/content.h"
#include "tests/backend/backend_fixture.h"

namespace pk::backend::test {
namespace {

// Drives the backend over HTTP on a local port and also calls the content file loaders directly.
// The refusal tests send a bad request, check the error code and, where a request could have
// changed something, read balances, statistics or objects to prove that nothing was applied. A
// newly logged-in player holds 50 GD, and the balance checks count from that number. Tests that
// need other settings edit settings_ first and then call StartBackend. The content tests read
// catalogs and title data from disk, put them in the store and look at the result through player
// requests, while the bad-file test needs no backend at all.
class OperatorTest : public BackendTest {};
PK_BACKEND_SUITE(OperatorTest);

TEST_P(OperatorTest, OperatorCallsNeedTheOperatorKey) {
    LoginAnswer a = Login("player");
    const std::string grant(op::kAdminGrantCurrency);
    Json body = {{"accountId", a.accountId}, {"currency", "GD"}, {"amount", 10}};
    EXPECT_TRUE(IsError(Operator(grant, body, ""), ErrorCode::NotAuthorized));
    EXPECT_TRUE(IsError(Operator(grant, body, "operator-key-for-test"), ErrorCode::NotAuthorized));
    // The right key with one more character must fail, so a comparison that stops at the end of
    // the configured key would be caught here.
    EXPECT_TRUE(
        IsError(Operator(grant, body, std::string(kOperatorKey) + "x"), ErrorCode::NotAuthorized));
    // A player's session is no operator key.
    EXPECT_TRUE(
        IsError(PostJson(port_, grant, body.dump(), a.sessionToken), ErrorCode::NotAuthorized));
    // Proves that the refused grants had no effect: if one of them had been applied, the balance
    // would be 60 already.
    EXPECT_EQ(Balance(a.sessionToken), 50);

    // The same body as in the refused calls, now sent without naming a key, so the key is the only
    // difference. 50 + 10 gives the 60 checked below and again through the player lookup.
    HttpReply ok = Operator(grant, body);
    ASSERT_EQ(ok.status, 200) << ok.body.dump();
    EXPECT_EQ(ok.body["balance"], 60);
    HttpReply info = Operator(std::string(op::kAdminGetPlayer), {{"accountId", a.accountId}});
    ASSERT_EQ(info.status, 200);
    EXPECT_EQ(info.body["currencies"]["GD"], 60);
    EXPECT_EQ(info.body["entity"]["id"], a.entity.id);
    EXPECT_EQ(info.body["logins"], Json::array({"custom"}));
    // An unknown account is reported as such once the key is accepted, not as a key problem.
    EXPECT_TRUE(IsError(Operator(std::string(op::kAdminGetPlayer), {{"accountId", "nobody"}}),
                        ErrorCode::AccountNotFound));
}

TEST_P(OperatorTest, OperatorCallsAreOffWithoutAKey) {
    // The key is cleared before StartBackend so that the backend answering below runs without one.
    // The refusal is then FeatureDisabled, which tells an operator that the calls are switched off
    // and not that the key was wrong.
    settings_.operatorKey.clear();
    StartBackend();
    EXPECT_TRUE(IsError(Operator(std::string(op::kAdminSetCatalog), {{"items", Json::array()}}, ""),
                        ErrorCode::FeatureDisabled));
    EXPECT_TRUE(
        IsError(Operator(std::string(op::kAdminSetCatalog), {{"items", Json::array()}}, "guess"),
                ErrorCode::FeatureDisabled));
}

TEST_P(OperatorTest, ShortKeysAreOffAndWrongKeysAreLimited) {
    const std::string catalog(op::kAdminSetCatalog);
    const Json body = {{"items", Json::array()}};
    settings_.operatorKey = "short-key";  // 9 bytes
    StartBackend();
    EXPECT_TRUE(IsError(Operator(catalog, body, "short-key"), ErrorCode::FeatureDisabled));

    settings_.operatorKey = kOperatorKey;
    StartBackend();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(IsError(Operator(catalog, body, "guess-" + std::to_string(i)),
                            ErrorCode::NotAuthorized));
    }
    // Past ten a minute, wrong keys are answered late, each later than the one before; the
    // right key from the same address (behind a balancer, everyone's) is answered meanwhile.
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    HttpReply late[2];
    Clock::duration took[2];
    std::thread guesses[2];
    for (int i = 0; i < 2; ++i) {
        guesses[i] = std::thread([&, i] {
            late[i] = Operator(catalog, body, "guess-late-" + std::to_string(i));
            took[i] = Clock::now() - start;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 3; ++i) {
        HttpReply right = Operator(catalog, body);
        EXPECT_EQ(right.status, 200) << "the right key is never refused: " << right.body.dump();
    }
    for (int i = 0; i < 2; ++i)
        guesses[i].join();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(IsError(late[i], ErrorCode::NotAuthorized)) << "still a wrong key, not 429";
    }
    // One refill (6 s) for the first past the allowance, two for the second.
    auto first = std::min(took[0], took[1]), second = std::max(took[0], took[1]);
    EXPECT_GE(first, std::chrono::milliseconds(5500));
    EXPECT_GE(second, std::chrono::milliseconds(11500));
}

// Adds nothing to the fixture; GoogleTest ties a suite to its class, so the separate class gives
// these tests a suite name of their own.
class HttpEdgeTest : public BackendTest {};
PK_BACKEND_SUITE(HttpEdgeTest);

TEST_P(HttpEdgeTest, MalformedBodiesGetInvalidParameters) {
    LoginAnswer a = Login("edge");
    const std::string login(op::kLoginWithCustomId);
    // The rows go from text that is not JSON, through valid JSON that is not an object, to objects
    // with a wrong, missing or overlong member. The last one has a customId of 129 characters.
    // They are raw strings because a Json value could not hold the broken ones.
    const std::string bodies[] = {
        "",
        "{",
        "not json",
        "[1,2]",
        "\"text\"",
        "null",
        R"({"titleId":"pixelkeep","customId":})",
        R"({"titleId":"pixelkeep","customId":12})",
        R"({"titleId":"pixelkeep","customId":["a"]})",
        R"({"titleId":"pixelkeep","customId":"a","createAccount":"yes"})",
        R"({"titleId":"pixelkeep"})",
        R"({"customId":"a"})",
        R"({"titleId":"pixelkeep","customId":")" + std::string(129, 'x') + "\"}",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.substr(0, 80));
        EXPECT_TRUE(IsError(PostRaw(login, body), ErrorCode::InvalidParameters));
    }
    // Broken JSON gets the same code when the caller has a valid session, so the parse error is
    // not specific to login.
    EXPECT_TRUE(IsError(PostRaw(std::string(op::kGetObjects), "{oops", a.sessionToken),
                        ErrorCode::InvalidParameters));
    EXPECT_EQ(Login("edge").accountId, a.accountId) << "still one account";
}

TEST_P(HttpEdgeTest, ARequestMemberTheServerDoesNotKnowIsRefused) {
    LoginAnswer a = Login("typist");
    const Json entity = ToJson(a.entity);
    // One request with a single member too many, and the path by which the refusal must name it.
    struct Case {
        std::string path;
        Json body;
        const char* member;  // named in the refusal
    };
    // Nested members are named by their full path, with array positions counted from zero: the
    // extra "merge" in the first object is "objects[0].merge". Keep exactly one unknown member in
    // each row, otherwise the message may name another one.
    const Case cases[] = {
        // Misspelt, this id would be dropped and a retry would charge again.
        {std::string(op::kSubtractCurrency),
         {{"currency", "GD"}, {"amount", 30}, {"requestID", "misspelt-0123456789"}},
         "requestID"},
        {std::string(op::kGetInventory), {{"accountId", "someone-else"}}, "accountId"},
        {std::string(op::kGetObjects),
         {{"entity", {{"id", a.entity.id}, {"type", a.entity.type}, {"owner", "x"}}}},
         "entity.owner"},
        {std::string(op::kSetObjects),
         {{"entity", entity}, {"objects", {{{"name", "x"}, {"data", 1}, {"merge", true}}}}},
         "objects[0].merge"},
        {std::string(op::kUpdateStatistics),
         {{"statistics", {{{"name", "Gold"}, {"value", 5}, {"delta", 5}}}}},
         "statistics[0].delta"},
        {std::string(op::kLoginWithCustomId),
         {{"titleId", kTitle}, {"customId", "typist"}, {"createAcount", true}},
         "createAcount"},
        {std::string(op::kPurchaseItem),
         {{"itemId", "crystalreward.1"}, {"currency", "GD"}, {"price", 0}, {"count", 9}},
         "count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.body.dump());
        HttpReply r = Post(c.path, c.body, a.sessionToken);
        EXPECT_TRUE(IsError(r, ErrorCode::InvalidParameters));
        // The default for a missing message makes the check fail with the body printed, where a
        // plain lookup could throw and hide it.
        EXPECT_NE(r.body.value("message", "").find(c.member), std::string::npos) << r.body.dump();
    }
    // Had the misspelt member been ignored, the first case would have taken 30 and left 20.
    EXPECT_EQ(Balance(a.sessionToken), 50) << "nothing charged";
    // The refused update carried a valid Gold value of 5 beside its unknown member, so an entry
    // here would mean that part of a refused request was written.
    HttpReply stats = Post(std::string(op::kGetStatistics), {{"names", {"Gold"}}}, a.sessionToken);
    EXPECT_TRUE(stats.body["statistics"].empty()) << "nothing written";
    // Operator calls too.
    HttpReply grant = Operator(
        std::string(op::kAdminGrantCurrency),
        {{"accountId", a.accountId}, {"currency", "GD"}, {"amount", 5}, {"reason", "typo"}});
    EXPECT_TRUE(IsError(grant, ErrorCode::InvalidParameters));
    EXPECT_EQ(Balance(a.sessionToken), 50);
}

TEST_P(HttpEdgeTest, OversizedBodiesAreRefused) {
    LoginAnswer a = Login("big");
    // The data string alone is 10 bytes over the body limit, and the JSON around it is well
    // formed. The size is therefore the only thing to refuse, and the expected code is
    // RequestTooLarge, not InvalidParameters.
    std::string huge =
        R"({"entity":{"id":")" + a.entity.id +
        R"(","type":"title_player_account"},"objects":[{"name":"PlayerData","data":")" +
        std::string(limits::kBodyBytes + 10, 'x') + "\"}]}";
    EXPECT_TRUE(IsError(PostRaw(std::string(op::kSetObjects), huge, a.sessionToken),
                        ErrorCode::RequestTooLarge));
    HttpReply read =
        Post(std::string(op::kGetObjects), {{"entity", ToJson(a.entity)}}, a.sessionToken);
    EXPECT_TRUE(read.body["objects"].empty());
}

TEST_P(HttpEdgeTest, DeeplyNestedJsonIsRefusedAndTheServerStaysUp) {
    LoginAnswer a = Login("deep");
    // The brackets come to 800,000 bytes, 400,000 opening and as many closing. If this grew past
    // the body limit, the request would be refused for its size and the nesting would no longer be
    // tested.
    const int n = 400000;  // inside the body limit; enough to overflow a recursive parser
    std::string nested = std::string(n, '[') + std::string(n, ']');
    // The text is joined by hand and sent raw, so the test itself never has to parse or print a
    // value this deep.
    std::string save = R"({"entity":{"id":")" + a.entity.id +
                       R"(","type":"title_player_account"},"objects":[{"name":"x","data":)" +
                       nested + "}]}";
    EXPECT_TRUE(IsError(PostRaw(std::string(op::kSetObjects), save, a.sessionToken),
                        ErrorCode::InvalidParameters));
    // Login carries no session, so the nesting must be refused for callers who have not logged in
    // as well.
    EXPECT_TRUE(IsError(PostRaw(std::string(op::kLoginWithCustomId), R"({"x":)" + nested + "}"),
                        ErrorCode::InvalidParameters));
    // Brackets inside strings are text, not nesting.
    Json text = {{"entity", ToJson(a.entity)},
                 {"objects", {{{"name", "x"}, {"data", std::string(1000, '[')}}}}};
    // The value holds 1000 opening brackets and no closing one. A depth check that counts brackets
    // without tracking quotes would refuse this ordinary save.
    EXPECT_EQ(Post(std::string(op::kSetObjects), text, a.sessionToken).status, 200);
    EXPECT_EQ(Balance(a.sessionToken), 50) << "still serving";
}

TEST_P(HttpEdgeTest, UnknownOperationsAndHealth) {
    EXPECT_TRUE(IsError(PostRaw("/v1/DropEverything", "{}"), ErrorCode::UnknownOperation));
    httplib::Client client("127.0.0.1", port_);
    auto health = client.Get(std::string(op::kHealth));
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(Json::parse(health->body)["status"], "ok");
    auto get = client.Get(std::string(op::kGetInventory));
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405) << "operations are POST only";
    EXPECT_EQ(get->get_header_value("Allow"), "POST");
    EXPECT_EQ(Json::parse(get->body, nullptr, false).value("code", 0), 1008);
    // Without a page folder there is no page, and a page elsewhere plays embedded.
    auto config = client.Get("/web-config.json");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->status, 404);
}

// --- Content files

class ContentTest : public BackendTest {};
PK_BACKEND_SUITE(ContentTest);

TEST_P(ContentTest, TheShippedCatalogHasTheRewardItems) {
    SetCatalogRequest catalog =
        ReadCatalogFile(std::string(PK_SOURCE_DIR) + "/content/catalog.json");
    // Written straight to the store, and before the purchases, which look their items up in it.
    store_->SetCatalog(catalog.items);
    LoginAnswer a = Login("rewarded");
    for (int n = 1; n <= 10; ++n) {
        std::string id = "crystalreward." + std::to_string(n);
        SCOPED_TRACE(id);
        // The shift adds up over the loop: 20 for the first reward, 40 more for the second, 1100
        // in total after the tenth. Without it the purchases would come with no play time between
        // them.
        clockShift_ += n * 20;  // as much play as the reward stands for
        HttpReply r = Post(std::string(op::kPurchaseItem),
                           {{"itemId", id}, {"currency", "GD"}, {"price", 0}}, a.sessionToken);
        ASSERT_EQ(r.status, 200) << r.body.dump();
    }
    // The ten rewards together must grant 1 + 2 + ... + 10 = 55 on top of the starting 50, and
    // since their price is 0 nothing is taken off.
    EXPECT_EQ(Balance(a.sessionToken), 50 + 55);
    // Store products are sold only through the store.
    for (const CatalogItem& item : catalog.items) {
        // rfind with position 0 can match only at the start, so this is a prefix test that skips
        // the reward items.
        if (item.itemId.rfind("crystalreward.", 0) == 0) continue;
        EXPECT_TRUE(item.prices.empty()) << item.itemId;
        // at() throws when an item has no GD grant, which fails the test just as a grant of zero
        // does.
        EXPECT_GT(item.grants.at("GD"), 0) << item.itemId;
    }
}

TEST_P(ContentTest, ANewDatabaseIsSeededOnceFromTheContentFolder) {
    std::string seeded = SeedIfEmpty(*store_, PK_FIXTURE_DIR);
    // The returned text names the files that were loaded.
    EXPECT_NE(seeded.find("title-data.json"), std::string::npos);
    LoginAnswer a = Login("seeded");
    HttpReply data = Post(std::string(op::kGetTitleData), Json::object(), a.sessionToken);
    ASSERT_EQ(data.status, 200);
    // JSON tables become their text; text stays text.
    Json stages = Json::parse(data.body["data"]["stage info"].get<std::string>());
    // The value was a string in the reply and had to be parsed a second time; the size and the
    // inner array show that the table kept its shape on the way.
    EXPECT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[1][2], Json::array({1, 2}));
    EXPECT_EQ(Json::parse(data.body["data"]["unit name"].get<std::string>())[0], "검사");
    EXPECT_EQ(data.body["data"]["motd"], "plain text stays as it is");
    // An operator's later change is not overwritten by the next start.
    store_->SetTitleData({{"motd", "changed"}}, false);
    EXPECT_EQ(SeedIfEmpty(*store_, PK_FIXTURE_DIR), "");
    // A second seeding that wrote again would have put the fixture's text back here.
    EXPECT_EQ(store_->GetTitleData().at("motd"), "changed");
}

// A plain TEST, since the loaders work on files alone and need neither a server nor a store.
TEST(ContentFiles, BadFilesAreRefusedWithTheirName) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    fs::path dir = fs::temp_directory_path() / ("pk-content-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loaders open it.
    std::ofstream(dir / "catalog.json") << R"({"items":[{"itemId":"a","grants":{"GD":-1}}]})";
    std::ofstream(dir / "title-data.json") << "{not json";
    // Caught by hand because EXPECT_THROW would check the type but not the message, which must say
    // which file is bad.
    try {
        ReadCatalogFile((dir / "catalog.json").string());
        ADD_FAILURE() << "a negative grant was accepted";
    } catch (const ApiError& e) {
        EXPECT_NE(std::string(e.what()).find("catalog.json"), std::string::npos) << e.what();
    }
    EXPECT_THROW(ReadTitleDataFile((dir / "title-data.json").string()), ApiError);
    // A file that cannot be found is reported as a std::runtime_error; EXPECT_THROW also accepts
    // types derived from it.
    EXPECT_THROW(ReadTitleDataFile((dir / "missing.json").string()), std::runtime_error);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pk::backend::test
