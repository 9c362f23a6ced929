// The crystal-for-gold exchange against the backend's real balance.
#include <gtest/gtest.h>

#include "game/data/gold_limit.h"
#include "tests/data/data_fixture.h"
#include "tests/support/answer_dropper.h"

namespace pk::game::test {
namespace {

using namespace std::chrono_literals;

class BuyGoldTest : public DataTest {
  protected:
    // Buys and steps until the exchange has ended, paid or refused.
    void Buy(int price, int gold) {
        size_t before = log_.lines().size();
        data_->BuyGold(price, gold);
        StepUntil(
            [&] {
                std::vector<std::string> lines = log_.lines();
                for (size_t i = before; i < lines.size(); ++i)
                    if (lines[i] == "보석이 부족합니다" || lines[i] == "Save Gold" ||
                        lines[i] == "오류가 발생하였습니다" || lines[i] == kGoldFullText)
                        return true;
                return false;
            },
            20s);
    }
};
PK_DATA_SUITE(BuyGoldTest);

struct Exchange {
    const char* name;
    int localCrystal;
    int64_t backendCrystal;
    int price, gold;
    const char* message;  // nullptr: bought
    int crystalAfter;
    int goldAfter;
    int goldBefore = 0;
};

TEST_P(BuyGoldTest, PaysOnlyWhatTheBackendHolds) {
    const Exchange cases[] = {
        {"local copy short", 139, 1000, 140, 20000, "보석이 부족합니다", 139, 0},
        {"backend short", 500, 100, 140, 20000, "보석이 부족합니다", 100, 0},
        // Gold that would pass its 32-bit limit: refused before anything is charged.
        {"gold full", 600, 600, 140, 20000, kGoldFullText, 600, kMaxGold - 19999, kMaxGold - 19999},
        {"enough", 600, 600, 450, 68000, nullptr, 150, 68000},
    };
    ASSERT_TRUE(SignIn("buy-gold"));
    int64_t granted = 0;
    for (const Exchange& c : cases) {
        SCOPED_TRACE(c.name);
        GrantCrystals(c.backendCrystal - granted);
        granted = c.backendCrystal;
        data_->crystal = c.localCrystal;
        data_->gold = c.goldBefore;
        Buy(c.price, c.gold);
        EXPECT_EQ(data_->crystal, c.crystalAfter);
        EXPECT_EQ(data_->gold, c.goldAfter);
        if (c.message) {
            EXPECT_EQ(log_.lines().back(), c.message);
            EXPECT_EQ(StoredCrystals(), c.backendCrystal) << "nothing charged";
        } else {
            EXPECT_EQ(StoredCrystals(), c.backendCrystal - c.price);
            EXPECT_EQ(StoredGold(), c.goldAfter) << "gold written at once";
            EXPECT_EQ(data_->saveGoldCount, 0);
        }
    }
}

TEST_P(BuyGoldTest, TwoQuickBuysNeverChargeMoreThanTheBalance) {
    ASSERT_TRUE(SignIn("buy-gold-twice"));
    GrantCrystals(200);
    data_->crystal = 200;
    // Both buys are asked for before the engine steps again, with crystals for just one: 200 - 140
    // = 60.
    data_->BuyGold(140, 20000);
    data_->BuyGold(140, 20000);
    // The losing buy may end in either refusal message, so the counts of all three endings are
    // added until both buys are over.
    ASSERT_TRUE(StepUntil([&] {
        return log_.Count("Save Gold") + log_.Count("오류가 발생하였습니다") +
                   log_.Count("보석이 부족합니다") ==
               2;
    }));
    EXPECT_EQ(log_.Count("Save Gold"), 1);
    EXPECT_EQ(data_->gold, 20000);
    EXPECT_EQ(StoredCrystals(), 60);
    EXPECT_EQ(StoredGold(), 20000);
}

TEST_P(BuyGoldTest, ABackendThatIsDownChargesNothingAndAddsNoGold) {
    ASSERT_TRUE(SignIn("buy-gold-down"));
    GrantCrystals(500);
    data_->crystal = 500;
    if (onServer()) {
        server_->Kill();
    } else {
        data_->backend = MakeClient("http://127.0.0.1:" + std::to_string(FreeLoopbackPort()));
    }
    Buy(140, 20000);
    EXPECT_EQ(log_.lines().back(), "오류가 발생하였습니다");
    EXPECT_EQ(data_->gold, 0);
    EXPECT_EQ(data_->crystal, 500);
}

// Only a server has a network between it and the game to lose an answer in.
class LostAnswerTest : public BuyGoldTest {};
INSTANTIATE_TEST_SUITE_P(Backends, LostAnswerTest, ::testing::Values("server"),
                         [](const auto& info) { return info.param; });

TEST_P(LostAnswerTest, AChargeWhoseAnswerIsLostIsAskedAgainAndPaysTheGoldOnce) {
    pk::test::AnswerDropper relay(server_->port());
    // Set before SignIn, so that the login and the purchase both go through the relay.
    data_->backend = MakeClient(relay.url());
    ASSERT_TRUE(SignIn("buy-gold-lost"));
    GrantCrystals(500);
    data_->crystal = 500;
    const std::string subtract(backend::op::kSubtractCurrency);
    // The server makes the charge but the game does not hear of it twice, so the same purchase is
    // sent three times and must still take 140 crystals only once: 500 - 140 = 360.
    relay.DropAnswers(subtract, 2);
    data_->BuyGold(140, 20000);
    ASSERT_TRUE(StepUntil([&] { return log_.Count("Save Gold") == 1; }, 60s));
    EXPECT_EQ(relay.Dropped(subtract), 2) << "charged by the first try, answered on the third";
    EXPECT_EQ(log_.Count("오류가 발생하였습니다"), 1) << "the player is told once";
    EXPECT_EQ(StoredCrystals(), 360) << "charged once";
    EXPECT_EQ(data_->crystal, 360);
    EXPECT_EQ(data_->gold, 20000);
    EXPECT_EQ(StoredGold(), 20000);
    // Nothing more is tried once the answer is in.
    StepFor(3 * DataController::kSaveDelay);
    EXPECT_EQ(log_.Count("Save Gold"), 1);
    EXPECT_EQ(data_->gold, 20000);
    EXPECT_EQ(StoredCrystals(), 360);
}

}  // namespace
}  // namespace pk::game::test
