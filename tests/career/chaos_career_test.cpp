// Whole careers under a bad network: the game plays battle after battle, buys random boxes and
// gold between them, and is quit and started again at random frames (right after a purchase,
// right after a result panel, right after its return button), on the embedded backend and on a
// pixelkeep-server over PostgreSQL that is reached through a relay losing a random share of
// requests and answers and that is killed and started again at random moments. After each
// career the backend's books must balance and agree with what was played:
//  - the crystal balance equals the sum of its ledger;
//  - every battle paid on its result panel was granted its crystals exactly once;
//  - every charge has its box unit or its gold, and no unit or gold came without a charge;
//  - the game's own view after a fresh start equals the backend's.
// PIXELKEEP_CHAOS_CAREERS and PIXELKEEP_CHAOS_BATTLES set the size (bench/career runs it long);
// PIXELKEEP_CHAOS_SEED replays one run.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "backend/embedded/embedded_transport.h"
#include "backend/store/postgres_connection.h"
#include "backend/store/sqlite_connection.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "game/battle/game_over_panel.h"
#include "game/battle/in_game_controller.h"
#include "game/data/data_json.h"
#include "game/data/random_box.h"
#include "game/data/random_box_ui.h"
#include "game/login/login_manager.h"
#include "tests/career/career_run.h"
#include "tests/data/data_fixture.h"
#include "tests/support/answer_dropper.h"
#include "tests/support/reward_budget.h"
#include "tests/support/server_process.h"

namespace pk::game {
namespace {

constexpr const char* kStartingBalances = "GD=600";

uint64_t EnvNumber(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// What was injected and what the checks found, over every career of a run.
struct Counts {
    int careers = 0, battles = 0, grantsExpected = 0, charges = 0;
    int lostOnTheWay = 0, serverKills = 0, gameRestarts = 0, mismatches = 0;
    int faults() const { return lostOnTheWay + serverKills + gameRestarts; }
};

int Copies(const HeroDictionaryMap& units) {
    int copies = 0;
    for (const auto& [key, record] : units)
        copies += 1 + record[2];
    return copies;
}

class ChaosCareer : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        log::SetStderr(false);
        unsetenv("PIXELKEEP_ACCOUNT");
        // Enough crystals at the start that purchases come from the first battles on.
        setenv("PIXELKEEP_STARTING_BALANCES", kStartingBalances, 1);
        if (onServer()) {
            if (!std::getenv("PIXELKEEP_TEST_PG"))
                GTEST_SKIP() << "PIXELKEEP_TEST_PG is not set; scripts/test starts a "
                                "PostgreSQL server and sets it";
            schema_ = std::make_unique<PostgresSchema>();
            StartServer();
            ASSERT_TRUE(server_ && server_->running()) << "pixelkeep-server did not start";
            relay_ = std::make_unique<pk::test::AnswerDropper>(serverPort_);
        }
    }
    void TearDown() override {
        relay_.reset();
        server_.reset();
        unsetenv("PIXELKEEP_DATA_DIR");
        unsetenv("PIXELKEEP_STARTING_BALANCES");
        log::SetStderr(true);
    }

    bool onServer() const { return GetParam() == "postgresql"; }

    void StartServer() {
        server_ = std::make_unique<pk::test::ServerProcess>(pk::test::ServerLaunch{
            .database = schema_->url(),
            .listen = "127.0.0.1:" + std::to_string(serverPort_),
            .env = {std::string("PIXELKEEP_STARTING_BALANCES=") + kStartingBalances},
            .args = {"--content", backend::FindContentDir(), "--quiet"},
            .logPath = folder_.Path("server.log")});
        if (server_->running()) serverPort_ = server_->port();
    }

    std::string DatabaseUrl(const std::string& dataDir) const {
        return onServer() ? schema_->url() : "sqlite:" + dataDir + "/backend.sqlite";
    }
    std::unique_ptr<backend::SqlConnection> Database(const std::string& dataDir) const {
        std::string url = DatabaseUrl(dataDir);
        return onServer() ? backend::OpenPostgres(url)
                          : backend::OpenSqlite(url.substr(7), std::make_shared<std::mutex>());
    }

    // Faults at random frames: the server killed and started again a few frames later.
    void Chaos(std::mt19937_64& random, bool on) {
        if (!onServer()) return;
        relay_->LoseAtRandom(on ? 0.08 : 0, on ? 0.08 : 0, random());
        chaos_ = on;
    }
    void EachFrame(std::mt19937_64& random, Counts& counts) {
        if (!onServer()) return;
        if (serverDownFrames_ > 0 && --serverDownFrames_ == 0) StartServer();
        if (!chaos_ || serverDownFrames_ > 0) return;
        if (std::uniform_int_distribution<>(0, 599)(random) == 0) {
            server_->Kill();
            ++counts.serverKills;
            serverDownFrames_ = std::uniform_int_distribution<>(1, 40)(random);
        }
    }
    void ServerBack() {
        if (serverDownFrames_ > 0) {
            serverDownFrames_ = 0;
            StartServer();
        }
        ASSERT_TRUE(server_->running());
    }

    // Presses start (and names a new account) until the lobby shows.
    bool EnterLobby(GameRun& game, int career) {
        Engine& e = game.engine();
        for (int attempt = 0; attempt < 10; ++attempt) {
            for (Button* b : e.FindObjectsOfType<Button>())
                if (b->gameObject()->name == "Start Button" && b->gameObject()->activeInHierarchy())
                    b->Press();
            bool got = game.FramesUntil(
                [&] {
                    GameObject* field = e.Find("Name Field");
                    return game.InScene("Lobby") || (field && field->activeInHierarchy());
                },
                15, false);
            if (game.InScene("Lobby")) return true;
            if (!got) continue;
            // Names are the server's to keep unique: one per career.
            e.Find("Name Field")
                ->GetComponent<InputField>()
                ->SetText("혼돈용사" + std::to_string(career));
            for (Button* b : e.FindObjectsOfType<Button>())
                if (b->gameObject()->name == "Confirm Button") b->Press();
            if (game.FramesUntil([&] { return game.InScene("Lobby"); }, 15, false)) return true;
        }
        return false;
    }

    void PlayCareer(int career, uint64_t seed, int battles, Counts& counts);

    test::TempFolder folder_;
    std::unique_ptr<PostgresSchema> schema_;
    std::unique_ptr<pk::test::ServerProcess> server_;
    std::unique_ptr<pk::test::AnswerDropper> relay_;
    int serverPort_ = 0;
    int serverDownFrames_ = 0;
    bool chaos_ = false;
};

void ChaosCareer::PlayCareer(int career, uint64_t seed, int battles, Counts& counts) {
    std::mt19937_64 random(seed * 1000 + career);
    auto chance = [&](double p) { return std::uniform_real_distribution<>(0, 1)(random) < p; };
    std::string dataDir = folder_.Path("career-" + std::to_string(career));
    setenv("PIXELKEEP_DATA_DIR", dataDir.c_str(), 1);
    std::string server = onServer() ? relay_->url() : "";
    std::string prefs = dataDir + "/prefs.json";

    std::unique_ptr<GameRun> game;
    auto start = [&] {
        Chaos(random, false);
        if (onServer()) ServerBack();
        game = std::make_unique<GameRun>(prefs, server, random());
        game->eachFrame = [&] { EachFrame(random, counts); };
        ASSERT_TRUE(game->ready());
        ASSERT_TRUE(EnterLobby(*game, career)) << "career " << career << ": no lobby";
        Chaos(random, true);
    };
    // Quits the game (which writes what is pending first) and starts it again.
    auto restart = [&] {
        game.reset();
        ++counts.gameRestarts;
        start();
    };
    start();
    if (::testing::Test::HasFatalFailure()) return;
    std::string account = game->data().userId;
    const int startCopies = Copies(game->data().HeroDictionary);

    int grants = 0, minutes = 0, goldPaid = 0, clears = 0;
    for (int battle = 0; battle < battles; ++battle) {
        DataController* data = &game->data();
        // Between battles: a random box or gold, now and then.
        if (data->crystal >= RandomBox::kPrice && chance(0.3)) {
            data->OpenRandomBox();
            ++counts.charges;
        } else if (data->crystal >= 140 && chance(0.2)) {
            data->BuyGold(140, 20000);
            ++counts.charges;
        }
        game->FastFrames(std::uniform_int_distribution<>(1, 90)(random));
        if (chance(0.08)) {
            restart();  // right after a purchase
            if (::testing::Test::HasFatalFailure()) return;
            data = &game->data();
        }

        data->StartButton(0);
        bool fighting = game->FramesUntil(
            [&] {
                InGameController* b = InGameController::Instance.get();
                return game->InScene("InGame") && b && b->gameState;
            },
            20, false);
        ASSERT_TRUE(fighting) << "career " << career << " battle " << battle;
        game->FastFrames(std::uniform_int_distribution<>(1, 30)(random));
        InGameController& fight = *InGameController::Instance;
        float clock = float(std::uniform_int_distribution<>(20, 600)(random)) + 0.5f;
        fight.time = std::min(clock, float(InGameController::kClearTime));
        fight.GameOver();
        game->FastFrames(2);
        GameOverPanel* panel = fight.gameOver.get();
        ASSERT_TRUE(panel && panel->gameObject()->activeInHierarchy());
        ++counts.battles;
        if (chance(0.05)) {
            restart();  // right after the result panel, before its return button: unpaid
            if (::testing::Test::HasFatalFailure()) return;
            continue;
        }
        // The account gets the battle's time at 1x for its reward budget.
        pk::test::AgeAccount(DatabaseUrl(dataDir), account, int64_t(fight.time));
        int n = int(fight.time);
        if (n >= 60) {
            ++grants;
            minutes += n / 60;
        }
        goldPaid += panel->gold;
        bool clear = fight.time >= InGameController::kClearTime;
        clears += clear;
        panel->GoLobbySceneButton();
        if (chance(0.08)) {
            restart();  // right after the return button: the grant and saves under way
            if (::testing::Test::HasFatalFailure()) return;
            continue;
        }
        if (clear) {
            RandomBoxUI* reveal = nullptr;
            ASSERT_TRUE(game->FramesUntil(
                [&] {
                    reveal = game->engine().FindObjectOfType<RandomBoxUI>();
                    return reveal && reveal->closeButton &&
                           reveal->closeButton->activeInHierarchy();
                },
                20, false));
            reveal->closeButton->GetComponent<Button>()->Press();
        }
        ASSERT_TRUE(game->FramesUntil([&] { return game->InScene("Lobby"); }, 20, false))
            << "career " << career << " battle " << battle;
        if (chance(0.03)) {
            restart();  // at a random frame in the lobby
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    // The last quit writes what is pending; then a fresh start must see the backend's books.
    Chaos(random, false);
    if (onServer()) ServerBack();
    game.reset();
    if (relay_) counts.lostOnTheWay = relay_->LostAtRandom();
    game = std::make_unique<GameRun>(prefs, server, random());
    ASSERT_TRUE(EnterLobby(*game, career));
    DataController& data = game->data();

    auto db = Database(dataDir);
    auto number = [&](const std::string& sql) {
        backend::SqlResult r = db->Exec(sql, {account});
        return r.Empty() || r.Null(0, 0) ? int64_t(0) : r.Int(0, 0);
    };
    int64_t balance =
        number("SELECT balance FROM balances WHERE account_id = $1 AND currency = 'GD'");
    int64_t ledger =
        number("SELECT SUM(delta) FROM ledger WHERE account_id = $1 AND currency = 'GD'");
    int64_t grantRows = number(
        "SELECT COUNT(*) FROM ledger WHERE account_id = $1 AND reason LIKE 'purchase "
        "crystalreward.%'");
    int64_t grantIds = number(
        "SELECT COUNT(DISTINCT reason) FROM ledger WHERE account_id = $1 AND reason LIKE "
        "'purchase crystalreward.%'");
    int64_t grantSum = number(
        "SELECT SUM(delta) FROM ledger WHERE account_id = $1 AND reason LIKE 'purchase "
        "crystalreward.%'");
    int64_t boxes = number(
        "SELECT COUNT(*) FROM ledger WHERE account_id = $1 AND reason LIKE 'subtract %' AND "
        "delta = -100");
    int64_t goldPackages = number(
        "SELECT COUNT(*) FROM ledger WHERE account_id = $1 AND reason LIKE 'subtract %' AND "
        "delta = -140");
    int64_t goldStored =
        number("SELECT value FROM statistics WHERE account_id = $1 AND name = 'Gold'");
    backend::SqlResult stored = db->Exec(
        "SELECT o.data FROM entity_objects o JOIN accounts a ON a.entity_id = o.entity_id"
        " WHERE a.account_id = $1 AND o.name = 'PlayerData'",
        {account});
    HeroDictionaryMap backendUnits;
    std::string error;
    ASSERT_FALSE(stored.Empty());
    ASSERT_TRUE(PlayerDataFromJson(stored.Text(0, 0), backendUnits, error)) << error;

    int before = counts.mismatches;
    auto check = [&](bool ok, const std::string& what) {
        EXPECT_TRUE(ok) << "career " << career << ": " << what;
        if (!ok) ++counts.mismatches;
    };
    check(balance == ledger, "the crystal balance " + std::to_string(balance) +
                                 " is not its ledger's sum " + std::to_string(ledger));
    check(grantRows == grants && grantIds == grants,
          std::to_string(grants) + " battles to pay, " + std::to_string(grantRows) +
              " grants under " + std::to_string(grantIds) + " ids");
    check(grantSum == minutes, std::to_string(minutes) + " minutes played, " +
                                   std::to_string(grantSum) + " crystals granted");
    check(Copies(backendUnits) == startCopies + clears + boxes,
          std::to_string(boxes) + " boxes charged and " + std::to_string(clears) + " clears, but " +
              std::to_string(Copies(backendUnits) - startCopies) + " units more");
    check(goldStored == goldPaid + 20000 * goldPackages,
          std::to_string(goldPackages) + " gold packages charged and " + std::to_string(goldPaid) +
              " gold paid out, but " + std::to_string(goldStored) + " gold stored");
    check(data.crystal == balance && data.gold == goldStored && data.HeroDictionary == backendUnits,
          "the game's view after a fresh start differs from the backend's");
    counts.grantsExpected += grants;
    ++counts.careers;
    std::printf(
        "career %d: %d battles paid (%d minutes), %lld boxes, %lld gold packages, "
        "%d mismatches\n",
        career, grants, minutes, static_cast<long long>(boxes),
        static_cast<long long>(goldPackages), counts.mismatches - before);
    game.reset();
}

TEST_P(ChaosCareer, BooksBalanceAfterWholeCareersOfLostAnswersKilledServersAndQuits) {
    const int careers = int(EnvNumber("PIXELKEEP_CHAOS_CAREERS", 3));
    const int battles = int(EnvNumber("PIXELKEEP_CHAOS_BATTLES", 40));
    const uint64_t seed = EnvNumber("PIXELKEEP_CHAOS_SEED", std::random_device()());
    std::printf("chaos seed %llu (PIXELKEEP_CHAOS_SEED replays it)\n",
                static_cast<unsigned long long>(seed));
    Counts counts;
    for (int career = 0; career < careers; ++career) {
        PlayCareer(career, seed, battles, counts);
        if (HasFatalFailure()) break;
    }
    std::printf(
        "chaos %s: %d careers, %d battles (%d paid), %d charges; faults: %d lost on the "
        "way, %d server kills, %d game restarts (%d in all); %d mismatches\n",
        GetParam().c_str(), counts.careers, counts.battles, counts.grantsExpected, counts.charges,
        counts.lostOnTheWay, counts.serverKills, counts.gameRestarts, counts.faults(),
        counts.mismatches);
    EXPECT_EQ(counts.mismatches, 0);
    EXPECT_EQ(counts.careers, careers);
}

INSTANTIATE_TEST_SUITE_P(Backends, ChaosCareer, ::testing::Values("embedded", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace pk::game
