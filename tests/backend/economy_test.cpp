// Currency, title data, the catalog and purchases for virtual currency.
#include <atomic>
#include <ctime>
#include <set>
#include <thread>
#include <vector>

#include "backend/api/operations.h"
#include "tests/backend/backend_fixture.h"

namespace pk::backend::test {
namespace {

// Sends subtract, grant, title data, catalog and purchase calls to a running backend and checks
// the replies against the balances and ledger rows that are stored. A test logs a player in,
// passes the session token with its calls, then reads the result back through Balance or RawQuery.
// A new account holds 50 GD, and the expected figures are worked out from that. The catalog put in
// place during set-up serves the purchase tests, except the pacing test, which sets its own.
class EconomyTest : public BackendTest {
  protected:
    // The base set-up has to run first and may skip the test. A skip inside it only returns from
    // the base method, so IsSkipped is asked here before the catalog is touched.
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped()) return;
        // The four items differ on purpose. crystal.100 has no price at all, which is not the same
        // as the price of 0 on crystalreward.3. box pays out in another currency than it costs,
        // and pricey returns 45 GD for 40, so buying it raises the balance by 5.
        SetCatalog(Json::parse(R"([
            {"itemId": "crystal.100", "displayName": "100", "grants": {"GD": 100}},
            {"itemId": "crystalreward.3", "prices": {"GD": 0}, "grants": {"GD": 3}},
            {"itemId": "box", "prices": {"GD": 100}, "grants": {"XP": 1}},
            {"itemId": "pricey", "prices": {"GD": 40, "XP": 2}, "grants": {"GD": 45}}
        ])"));
    }
};
PK_BACKEND_SUITE(EconomyTest);

const std::string kSubtract(op::kSubtractCurrency);
const std::string kPurchase(op::kPurchaseItem);

// Takes one account from 50 to exactly 0: 30 leaves 20, 21 is refused, 20 empties it. Spending the
// whole balance is allowed, one more is not.
TEST_P(EconomyTest, SubtractsAndRefusesToOverdraw) {
    LoginAnswer a = Login("spender");
    HttpReply ok = Post(kSubtract, {{"currency", "GD"}, {"amount", 30}}, a.sessionToken);
    ASSERT_EQ(ok.status, 200) << ok.body.dump();
    EXPECT_EQ(ok.body["balance"], 20);
    // 21 against a balance of 20 is the smallest possible overdraft. The refusal must leave the 20
    // alone, because the last subtraction takes exactly that much.
    EXPECT_TRUE(IsError(Post(kSubtract, {{"currency", "GD"}, {"amount", 21}}, a.sessionToken),
                        ErrorCode::InsufficientFunds));
    EXPECT_TRUE(IsError(Post(kSubtract, {{"currency", "ZZ"}, {"amount", 1}}, a.sessionToken),
                        ErrorCode::InsufficientFunds))
        << "a currency the player never had is a balance of 0";
    HttpReply all = Post(kSubtract, {{"currency", "GD"}, {"amount", 20}}, a.sessionToken);
    EXPECT_EQ(all.body["balance"], 0);
    EXPECT_EQ(Balance(a.sessionToken), 0);
}

TEST_P(EconomyTest, BadAmountsAndCodesAreRefused) {
    LoginAnswer a = Login("tricky");
    const Json bad[] = {
        {{"currency", "GD"}, {"amount", -5}},
        {{"currency", "GD"}, {"amount", 0}},
        {{"currency", "GD"}, {"amount", 0}, {"requestId", "zero-amount-000000001"}},
        {{"currency", "GD"}, {"amount", int64_t{1} << 40}},
        {{"currency", "GD"}, {"amount", "10"}},
        {{"currency", "GD"}, {"amount", 2.5}},
        {{"currency", "GD"}, {"amount", 18446744073709551615ull}},
        {{"currency", "GD"}},
        {{"currency", "gd"}, {"amount", 1}},
        {{"currency", "GD'; --"}, {"amount", 1}},
        {{"currency", 5}, {"amount", 1}},
    };
    for (const Json& body : bad) {
        SCOPED_TRACE(body.dump());
        EXPECT_TRUE(IsError(Post(kSubtract, body, a.sessionToken), ErrorCode::InvalidParameters));
    }
    EXPECT_TRUE(IsError(PostRaw(kSubtract, R"({"currency":"GD","amount":1e400})", a.sessionToken),
                        ErrorCode::InvalidParameters));
    // A member given twice is refused, not read as its last (or first) value.
    for (const char* body : {R"({"currency":"GD","amount":1,"amount":900})",
                             R"({"currency":"GD","currency":"XP","amount":1})"}) {
        SCOPED_TRACE(body);
        HttpReply r = PostRaw(kSubtract, body, a.sessionToken);
        EXPECT_TRUE(IsError(r, ErrorCode::InvalidParameters));
        EXPECT_NE(r.body.value("message", "").find("more than once"), std::string::npos)
            << r.body.dump();
    }
    // Inside stored data too: what is kept must read back as what was sent.
    EXPECT_TRUE(IsError(PostRaw(std::string(op::kSetObjects),
                                R"({"entity":{"id":")" + a.entity.id +
                                    R"(","type":"title_player_account"},"objects":[{"name":"P",)"
                                    R"("data":{"gold":1,"gold":2}}]})",
                                a.sessionToken),
                        ErrorCode::InvalidParameters));
    // The whole body is read: a valid object followed by a NUL byte and more is not valid JSON.
    const std::string nul = std::string(R"({"currency":"GD","amount":1})") + '\0' + "garbage";
    EXPECT_TRUE(IsError(PostRaw(kSubtract, nul, a.sessionToken), ErrorCode::InvalidParameters));
    // A grant must be at least 1, also when the number arrives as an unsigned one.
    for (const char* amount : {"0", "-0", "0e0"}) {
        SCOPED_TRACE(amount);
        HttpReply r = PostJson(port_, std::string(op::kAdminGrantCurrency),
                               std::string(R"({"accountId":")") + a.accountId +
                                   R"(","currency":"GD","amount":)" + amount + "}",
                               "", kOperatorKey);
        EXPECT_TRUE(IsError(r, ErrorCode::InvalidParameters));
    }
    EXPECT_EQ(Balance(a.sessionToken), 50);
}

// Fifty calls race for 30 each out of 1000. 33 x 30 = 990 fits and leaves 10, so the other 17 must
// be refused for lack of funds, whatever order the calls arrive in.
TEST_P(EconomyTest, FiftyConcurrentSubtractionsNeverOverdraw) {
    LoginAnswer a = Login("rush");
    Grant(a.accountId, 950);  // 1000 in all
    constexpr int kCalls = 50;
    // The vector has its full size before any thread starts, so each thread writes a slot of its
    // own and no lock is needed. Growing it from the threads would be a data race.
    std::vector<HttpReply> replies(kCalls);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCalls; ++i) {
        // i is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, i] {
            replies[i] = Post(kSubtract, {{"currency", "GD"}, {"amount", 30}}, a.sessionToken);
        });
    }
    for (auto& t : threads)
        t.join();
    int succeeded = 0;
    // The successes should report 970, 940 and so on down to 10. Two calls that started from the
    // same old balance would report the same new one, and the set would come out smaller than the
    // number of successes.
    std::set<int64_t> balances;
    for (const HttpReply& r : replies) {
        if (r.status == 200) {
            ++succeeded;
            balances.insert(r.body["balance"].get<int64_t>());
        } else {
            EXPECT_TRUE(IsError(r, ErrorCode::InsufficientFunds));
        }
    }
    EXPECT_EQ(succeeded, 33) << "1000 / 30";
    EXPECT_EQ(balances.size(), 33u) << "each success saw the one before it";
    EXPECT_EQ(Balance(a.sessionToken), 10);
    // The ledger agrees with the balance.
    SqlResult sum =
        RawQuery("SELECT SUM(delta) FROM ledger WHERE account_id = '" + a.accountId + "'");
    // The starting balance and the grant are ledger entries as well: 50 + 950 - 990 = 10.
    EXPECT_EQ(sum.Int(0, 0), 10);
}

// A subtraction with a request id, as a client retries it after losing the answer.
Json SubtractWithId(int64_t amount, const std::string& id) {
    return {{"currency", "GD"}, {"amount", amount}, {"requestId", id}};
}

// A repeated request id is answered from the first result and charges nothing. The account goes
// from 50 to 20 with the first call and to 15 with the spending in between, and it must still be
// at 15 after three retries.
TEST_P(EconomyTest, ARequestIdSubtractsOnceAndAnswersEveryRetryAlike) {
    LoginAnswer a = Login("retrier");  // 50 crystals
    const std::string id = "buy-gold-0123456789abcdef";
    HttpReply first = Post(kSubtract, SubtractWithId(30, id), a.sessionToken);
    ASSERT_EQ(first.status, 200) << first.body.dump();
    EXPECT_EQ(first.body["balance"], 20);
    // Spending in between does not change what the retry answers: it is the first answer.
    ASSERT_EQ(Post(kSubtract, {{"currency", "GD"}, {"amount", 5}}, a.sessionToken).status, 200);
    for (int retry = 0; retry < 3; ++retry) {
        HttpReply again = Post(kSubtract, SubtractWithId(30, id), a.sessionToken);
        ASSERT_EQ(again.status, 200) << again.body.dump();
        // The whole body is compared, so a retry still reports a balance of 20 while the stored
        // one is already 15.
        EXPECT_EQ(again.body, first.body);
    }
    EXPECT_EQ(Balance(a.sessionToken), 15);
    // The balance alone would not show a second charge that was later paid back. Counting the rows
    // with a delta of -30 does, and the subtraction of 5 is not among them.
    SqlResult entries = RawQuery("SELECT COUNT(*) FROM ledger WHERE account_id = '" + a.accountId +
                                 "' AND delta = -30");
    EXPECT_EQ(entries.Int(0, 0), 1);

    // The id belongs to the purchase it was made for.
    for (const Json& other :
         {SubtractWithId(31, id), Json{{"currency", "XP"}, {"amount", 30}, {"requestId", id}}}) {
        SCOPED_TRACE(other.dump());
        // Neither the amount nor the currency may change under a used id. The account holds 15 GD
        // by now, so 31 would also be too much, yet the answer is InvalidParameters: the mismatch
        // is reported before the funds are.
        EXPECT_TRUE(IsError(Post(kSubtract, other, a.sessionToken), ErrorCode::InvalidParameters));
    }
    // Ids are the caller's own: another account's same id is a purchase of its own.
    LoginAnswer b = Login("same-id");
    HttpReply theirs = Post(kSubtract, SubtractWithId(10, id), b.sessionToken);
    ASSERT_EQ(theirs.status, 200) << theirs.body.dump();
    EXPECT_EQ(theirs.body["balance"], 40);
    EXPECT_EQ(Balance(a.sessionToken), 15);
}

// Only a subtraction that went through may be remembered. 80 is refused at a balance of 50; after
// a grant of 50 the same id must be charged, 100 - 80 = 20. Had the refusal been kept, the retry
// would go on answering InsufficientFunds.
TEST_P(EconomyTest, ARefusedSubtractionKeepsNothingOfItsRequestId) {
    LoginAnswer a = Login("short");  // 50 crystals
    const std::string id = "refused-then-paid-000001";
    EXPECT_TRUE(IsError(Post(kSubtract, SubtractWithId(80, id), a.sessionToken),
                        ErrorCode::InsufficientFunds));
    Grant(a.accountId, 50);
    HttpReply paid = Post(kSubtract, SubtractWithId(80, id), a.sessionToken);
    ASSERT_EQ(paid.status, 200) << paid.body.dump();
    EXPECT_EQ(paid.body["balance"], 20);
    EXPECT_EQ(Balance(a.sessionToken), 20);
}

// Twenty calls with one id race to be the first. One of them takes 30 from 1000, and the others
// must wait for that result and repeat it, so none may fail or charge again.
TEST_P(EconomyTest, ConcurrentRetriesOfOneRequestIdSubtractOnce) {
    LoginAnswer a = Login("impatient");
    Grant(a.accountId, 950);  // 1000 in all
    constexpr int kCalls = 20;
    std::vector<HttpReply> replies(kCalls);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCalls; ++i) {
        threads.emplace_back([&, i] {
            replies[i] =
                Post(kSubtract, SubtractWithId(30, "one-purchase-many-tries"), a.sessionToken);
        });
    }
    // All threads are joined before the first ASSERT. A failing ASSERT returns from the test, and
    // destroying a thread that is still joinable ends the whole process.
    for (auto& t : threads)
        t.join();
    for (const HttpReply& r : replies) {
        ASSERT_EQ(r.status, 200) << r.body.dump();
        EXPECT_EQ(r.body["balance"], 970);
    }
    EXPECT_EQ(Balance(a.sessionToken), 970);
}

TEST_P(EconomyTest, BadRequestIdsAreRefusedAndChargeNothing) {
    LoginAnswer a = Login("bad-ids");
    // Apart from the id each body is a valid subtraction of 1. The ids are too short, too long,
    // contain a space, a quote or a letter beyond ASCII, or are a number or an array instead of a
    // string.
    const Json bad[] = {
        SubtractWithId(1, "short"),
        SubtractWithId(1, std::string(65, 'a')),
        SubtractWithId(1, "with space in the id 0123"),
        SubtractWithId(1, "quote'; DROP TABLE ledger; --"),
        SubtractWithId(1, "0123456789abcdef\u00e9"),
        {{"currency", "GD"}, {"amount", 1}, {"requestId", 1234567890123456789}},
        {{"currency", "GD"}, {"amount", 1}, {"requestId", Json::array({"0123456789abcdef"})}},
    };
    for (const Json& body : bad) {
        SCOPED_TRACE(body.dump());
        EXPECT_TRUE(IsError(Post(kSubtract, body, a.sessionToken), ErrorCode::InvalidParameters));
    }
    EXPECT_EQ(Balance(a.sessionToken), 50);
}

TEST_P(EconomyTest, TitleDataAndCatalog) {
    LoginAnswer a = Login("reader");
    ASSERT_EQ(
        Operator(std::string(op::kAdminSetTitleData),
                 {{"data", {{"unit name", R"(["검사","궁수"])"}, {"stage info", "[[[1,0]]]"}}}})
            .status,
        200);
    // An empty body asks for all keys. The values are plain strings that happen to hold JSON text,
    // and they come back character for character, Korean letters included.
    HttpReply all = Post(std::string(op::kGetTitleData), Json::object(), a.sessionToken);
    ASSERT_EQ(all.status, 200);
    EXPECT_EQ(all.body["data"]["unit name"], R"(["검사","궁수"])");
    EXPECT_EQ(all.body["data"].size(), 2u);
    // A braced list of two plain strings becomes a JSON array here, not an object. Of the two keys
    // asked for, the unknown one is left out of the answer and causes no error.
    HttpReply one =
        Post(std::string(op::kGetTitleData), {{"keys", {"stage info", "missing"}}}, a.sessionToken);
    EXPECT_EQ(one.body["data"].size(), 1u);

    HttpReply catalog = Post(std::string(op::kGetCatalog), Json::object(), a.sessionToken);
    ASSERT_EQ(catalog.status, 200);
    ASSERT_EQ(catalog.body["items"].size(), 4u);
    EXPECT_EQ(catalog.body["items"][0]["itemId"], "crystal.100") << "catalog order is kept";
    // A price of 0 must stay in the answer as a price, since an item without one cannot be bought
    // in that currency.
    EXPECT_EQ(catalog.body["items"][1]["prices"]["GD"], 0);
    EXPECT_EQ(catalog.body["items"][1]["grants"]["GD"], 3);
}

TEST_P(EconomyTest, PurchasesCheckPriceAndBalanceAndCreditTheGrant) {
    const int64_t start = static_cast<int64_t>(std::time(nullptr));
    frozenClock_ = start;
    LoginAnswer a = Login("buyer");
    frozenClock_ = start + 60;  // three minutes of play
    // The reward item: price 0, three crystals.
    HttpReply reward =
        Post(kPurchase, {{"itemId", "crystalreward.3"}, {"currency", "GD"}, {"price", 0}},
             a.sessionToken);
    ASSERT_EQ(reward.status, 200) << reward.body.dump();
    EXPECT_EQ(reward.body["balances"]["GD"], 53);
    EXPECT_EQ(Balance(a.sessionToken), 53);

    struct Case {
        Json body;
        ErrorCode code;
    };
    const Case refused[] = {
        {{{"itemId", "crystalreward.3"}, {"currency", "GD"}, {"price", 1}}, ErrorCode::WrongPrice},
        {{{"itemId", "box"}, {"currency", "GD"}, {"price", 0}}, ErrorCode::WrongPrice},
        {{{"itemId", "crystal.100"}, {"currency", "GD"}, {"price", 0}}, ErrorCode::WrongPrice},
        {{{"itemId", "nothing"}, {"currency", "GD"}, {"price", 0}}, ErrorCode::ItemNotFound},
        {{{"itemId", "box"}, {"currency", "GD"}, {"price", 100}}, ErrorCode::InsufficientFunds},
        {{{"itemId", "box"}, {"currency", "GD"}, {"price", -100}}, ErrorCode::InvalidParameters},
        {{{"itemId", "crystal.100"}, {"currency", "RM"}, {"price", 0}},
         ErrorCode::InvalidParameters},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.body.dump());
        EXPECT_TRUE(IsError(Post(kPurchase, c.body, a.sessionToken), c.code));
    }
    EXPECT_EQ(Balance(a.sessionToken), 53) << "refused purchases change nothing";
    EXPECT_EQ(Balance(a.sessionToken, "XP"), 0);

    Grant(a.accountId, 47);
    HttpReply box =
        Post(kPurchase, {{"itemId", "box"}, {"currency", "GD"}, {"price", 100}}, a.sessionToken);
    ASSERT_EQ(box.status, 200) << box.body.dump();
    EXPECT_EQ(Balance(a.sessionToken), 0);
    EXPECT_EQ(Balance(a.sessionToken, "XP"), 1);
}

TEST_P(EconomyTest, APurchaseIsOneTransaction) {
    LoginAnswer a = Login("atomic");
    // GD covers the price but the grant would pass the balance limit: nothing is charged.
    Grant(a.accountId, limits::kMaxAmount - 50 - 1);  // GD = max - 1
    // Paying 40 would leave max - 41, and the grant of 45 would then reach max + 4. The refusal
    // comes from the second half of the purchase, so the first half must be undone with it.
    EXPECT_TRUE(IsError(
        Post(kPurchase, {{"itemId", "pricey"}, {"currency", "GD"}, {"price", 40}}, a.sessionToken),
        ErrorCode::BalanceLimitExceeded));
    EXPECT_EQ(Balance(a.sessionToken), limits::kMaxAmount - 1);
    EXPECT_EQ(RawQuery("SELECT COUNT(*) FROM ledger WHERE reason = 'purchase pricey'").Int(0, 0),
              0);
    // The operator grant obeys the same limit.
    HttpReply over = Operator(std::string(op::kAdminGrantCurrency),
                              {{"accountId", a.accountId}, {"currency", "GD"}, {"amount", 2}});
    // From max - 1 a grant of 2 goes over the limit by one.
    EXPECT_TRUE(IsError(over, ErrorCode::BalanceLimitExceeded));
}

TEST_P(EconomyTest, ConcurrentRewardPurchasesLetExactlyOneThrough) {
    const int64_t start = static_cast<int64_t>(std::time(nullptr));
    frozenClock_ = start;
    LoginAnswer a = Login("many");
    frozenClock_ = start + 60;  // the budget holds three minutes
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    std::atomic<int> tooSoon{0};
    for (int i = 0; i < 20; ++i) {
        threads.emplace_back([&] {
            HttpReply r =
                Post(kPurchase, {{"itemId", "crystalreward.3"}, {"currency", "GD"}, {"price", 0}},
                     a.sessionToken);
            if (r.status == 200) ++ok;
            if (IsError(r, ErrorCode::RewardTooSoon)) ++tooSoon;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ok.load(), 1);
    EXPECT_EQ(tooSoon.load(), 19);
    EXPECT_EQ(Balance(a.sessionToken), 50 + 3) << "one reward, no lost update";
}

// Rewards are paced by a budget that fills at one battle minute per 20 s from empty when the
// account is made, holds at most 30 minutes, and gives each reward its minutes.
TEST_P(EconomyTest, RewardsTakeTheirMinutesFromABudgetThatFillsWithTime) {
    SetCatalog(Json::parse(R"([
        {"itemId": "crystalreward.1", "prices": {"GD": 0}, "grants": {"GD": 1}},
        {"itemId": "crystalreward.3", "prices": {"GD": 0}, "grants": {"GD": 3}},
        {"itemId": "crystalreward.10", "prices": {"GD": 0}, "grants": {"GD": 10}},
        {"itemId": "crystalreward.31", "prices": {"GD": 0}, "grants": {"GD": 31}},
        {"itemId": "freebie", "prices": {"GD": 0}, "grants": {"GD": 1}}
    ])"));
    // The service's time stands still between steps, however slowly the test runs.
    const int64_t start = static_cast<int64_t>(std::time(nullptr));
    frozenClock_ = start;
    LoginAnswer a = Login("grinder");
    struct Step {
        int64_t at;  // seconds after the account was made
        const char* item;
        int64_t wait;  // 0: granted; else refused, this many seconds short
    };
    const Step steps[] = {
        {0, "crystalreward.1", 20},  // a new account's budget is empty
        {59, "crystalreward.3", 1},
        {60, "crystalreward.3", 0},
        {60, "crystalreward.1", 20},  // spent; the refusals above took nothing
        {80, "crystalreward.1", 0},
        {80, "freebie", 0},  // other free items are not rewards
        {80, "freebie", 0},
        // Long after: the budget holds 30 minutes, not more, so three whole battles in a row
        // pass (a grant that lands late does not crowd out the next) and a fourth waits.
        {5000, "crystalreward.10", 0},
        {5000, "crystalreward.10", 0},
        {5000, "crystalreward.10", 0},
        {5000, "crystalreward.1", 20},
        {5199, "crystalreward.10", 1},
        {5200, "crystalreward.10", 0},
        // A client looping grants gets one minute per 20 s.
        {5220, "crystalreward.1", 0},
        {5230, "crystalreward.1", 10},
        {5240, "crystalreward.1", 0},
        {6000, "crystalreward.31", -1},  // more than the budget ever holds
    };
    int64_t expected = 50;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.at) + " s: " + step.item);
        frozenClock_ = start + step.at;
        HttpReply r = Post(kPurchase, {{"itemId", step.item}, {"currency", "GD"}, {"price", 0}},
                           a.sessionToken);
        if (step.wait == 0) {
            ASSERT_EQ(r.status, 200) << r.body.dump();
            expected = r.body["balances"]["GD"].get<int64_t>();
        } else {
            ASSERT_TRUE(IsError(r, ErrorCode::RewardTooSoon)) << r.body.dump();
            EXPECT_EQ(r.status, 429);
            if (step.wait > 0) {
                EXPECT_NE(r.body["message"].get<std::string>().find(
                              "needs " + std::to_string(step.wait) + " s more"),
                          std::string::npos)
                    << r.body.dump();
            }
        }
        EXPECT_EQ(Balance(a.sessionToken), expected);
    }
    EXPECT_EQ(expected, 50 + 3 + 1 + 1 + 1 + 30 + 10 + 1 + 1);
    // Each account has a budget of its own, empty when it is made.
    LoginAnswer b = Login("newcomer");
    auto ten = [&] {
        return Post(kPurchase, {{"itemId", "crystalreward.10"}, {"currency", "GD"}, {"price", 0}},
                    b.sessionToken);
    };
    EXPECT_TRUE(IsError(ten(), ErrorCode::RewardTooSoon));
    frozenClock_ = start + 6000 + 200;
    EXPECT_EQ(ten().status, 200);
}

// A reward purchase with a request id, as the game retries it after losing the answer.
Json RewardWithId(const std::string& item, const std::string& id) {
    return {{"itemId", item}, {"currency", "GD"}, {"price", 0}, {"requestId", id}};
}

TEST_P(EconomyTest, ARequestIdBuysOnceAndEveryRetryGetsTheFirstAnswerAlsoAfterARestart) {
    SetCatalog(Json::parse(R"([
        {"itemId": "crystalreward.1", "prices": {"GD": 0}, "grants": {"GD": 1}},
        {"itemId": "crystalreward.2", "prices": {"GD": 0}, "grants": {"GD": 2}},
        {"itemId": "box", "prices": {"GD": 10}, "grants": {"XP": 1}}
    ])"));
    const int64_t start = static_cast<int64_t>(std::time(nullptr));
    frozenClock_ = start;
    LoginAnswer a = Login("lost-answers");  // 50 crystals
    const std::string id = "battle-result-00000001";
    // A one-minute grant whose answer is lost six times, each retry long enough after the
    // last for the budget to allow another minute: one crystal, one ledger row.
    frozenClock_ = start + 20;
    HttpReply first = Post(kPurchase, RewardWithId("crystalreward.1", id), a.sessionToken);
    ASSERT_EQ(first.status, 200) << first.body.dump();
    EXPECT_EQ(first.body["balances"]["GD"], 51);
    // Another battle's grant right after is refused, and keeps nothing of its id.
    const std::string refused = "battle-result-00000002";
    frozenClock_ = start + 21;
    EXPECT_TRUE(IsError(Post(kPurchase, RewardWithId("crystalreward.2", refused), a.sessionToken),
                        ErrorCode::RewardTooSoon));
    for (int retry = 1; retry <= 6; ++retry) {
        SCOPED_TRACE(retry);
        frozenClock_ = start + 20 + retry * 30;
        if (retry == 4) {
            StopBackend();  // the server restarts between two retries
            StartBackend();
        }
        HttpReply again = Post(kPurchase, RewardWithId("crystalreward.1", id), a.sessionToken);
        ASSERT_EQ(again.status, 200) << again.body.dump();
        EXPECT_EQ(again.body, first.body);
    }
    EXPECT_EQ(Balance(a.sessionToken), 51);
    EXPECT_EQ(RawQuery("SELECT COUNT(*) FROM ledger WHERE account_id = '" + a.accountId +
                       "' AND reason = 'purchase crystalreward.1 " + id + "'")
                  .Int(0, 0),
              1);
    // The refused id, sent again once the budget allows it, pays.
    HttpReply paid = Post(kPurchase, RewardWithId("crystalreward.2", refused), a.sessionToken);
    ASSERT_EQ(paid.status, 200) << paid.body.dump();
    EXPECT_EQ(Balance(a.sessionToken), 53);
    // An id is its purchase's: sent for another item it is refused and buys nothing.
    EXPECT_TRUE(IsError(Post(kPurchase, RewardWithId("crystalreward.2", id), a.sessionToken),
                        ErrorCode::InvalidParameters));
    HttpReply box =
        Post(kPurchase, {{"itemId", "box"}, {"currency", "GD"}, {"price", 10}, {"requestId", id}},
             a.sessionToken);
    EXPECT_TRUE(IsError(box, ErrorCode::InvalidParameters));
    EXPECT_EQ(Balance(a.sessionToken), 53);
    EXPECT_EQ(Balance(a.sessionToken, "XP"), 0);

    // Concurrent retries of one purchase buy once.
    Grant(a.accountId, 47);  // 100
    std::vector<HttpReply> replies(12);
    std::vector<std::thread> threads;
    for (HttpReply& reply : replies)
        threads.emplace_back([&] {
            reply = Post(kPurchase,
                         {{"itemId", "box"},
                          {"currency", "GD"},
                          {"price", 10},
                          {"requestId", "box-bought-at-once-01"}},
                         a.sessionToken);
        });
    for (auto& t : threads)
        t.join();
    for (const HttpReply& r : replies) {
        ASSERT_EQ(r.status, 200) << r.body.dump();
        EXPECT_EQ(r.body, replies.front().body);
    }
    EXPECT_EQ(Balance(a.sessionToken), 90);
    EXPECT_EQ(Balance(a.sessionToken, "XP"), 1);
    // Bad ids are refused as for subtractions.
    EXPECT_TRUE(IsError(Post(kPurchase, RewardWithId("crystalreward.1", "short"), a.sessionToken),
                        ErrorCode::InvalidParameters));
}

}  // namespace
}  // namespace pk::backend::test
