// The real pixelkeep-server program: start-up messages, graceful stop, and no acknowledged
// write lost when it is killed with SIGKILL under load.
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "backend/api/operations.h"
#include "tests/backend/backend_fixture.h"
#include "tests/support/answer_dropper.h"
#include "tests/support/server_process.h"

namespace pk::backend::test {
namespace {

using namespace std::chrono_literals;

// pixelkeep-server on a free loopback port over the test's database; its log goes to a
// temporary file.
class ServerProcess : public pk::test::ServerProcess {
  public:
    ServerProcess(const std::string& dbUrl, const std::vector<std::string>& env,
                  const std::string& listen = "127.0.0.1:0",
                  const std::vector<std::string>& extraArgs = {})
        : pk::test::ServerProcess(
              {.database = dbUrl, .listen = listen, .env = env, .args = Args(extraArgs)}) {}

  private:
    static std::vector<std::string> Args(std::vector<std::string> extra) {
        extra.insert(extra.begin(), {"--threads", "32"});
        return extra;
    }
};

class ServerProcessTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::string skip = TestDatabase::SkipReason(GetParam());
        if (!skip.empty()) GTEST_SKIP() << skip;
        db_ = std::make_unique<TestDatabase>(GetParam());
    }
    std::unique_ptr<TestDatabase> db_;
};
PK_BACKEND_SUITE(ServerProcessTest);

LoginAnswer LoginOver(int port, const std::string& customId) {
    HttpReply r =
        PostJson(port, std::string(op::kLoginWithCustomId),
                 Json{{"titleId", kTitle}, {"customId", customId}, {"createAccount", true}}.dump());
    LoginAnswer a;
    if (r.status == 200) FromJson(r.body, a);
    return a;
}

TEST_P(ServerProcessTest, ATakenPortIsAnErrorUnlessSharingIsAsked) {
    ServerProcess first(db_->url(), {});
    ASSERT_GT(first.port(), 0) << first.Log();
    std::string taken = "127.0.0.1:" + std::to_string(first.port());
    ServerProcess second(db_->url(), {}, taken);
    EXPECT_EQ(second.port(), 0);
    int status = second.Wait(20s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << second.Log();
    EXPECT_NE(second.Log().find("cannot listen on " + taken), std::string::npos) << second.Log();

    ServerProcess sharing(db_->url(), {}, "127.0.0.1:0", {"--share-port"});
    ASSERT_GT(sharing.port(), 0) << sharing.Log();
    std::string shared = "127.0.0.1:" + std::to_string(sharing.port());
    ServerProcess partner(db_->url(), {}, shared, {"--share-port"});
    EXPECT_EQ(partner.port(), sharing.port()) << partner.Log();
}

TEST_P(ServerProcessTest, AShortOperatorKeyStopsTheStart) {
    ServerProcess server(db_->url(), {"PIXELKEEP_OPERATOR_KEY=x"});
    EXPECT_EQ(server.port(), 0);
    int status = server.Wait(20s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << server.Log();
    EXPECT_NE(server.Log().find("PIXELKEEP_OPERATOR_KEY must be at least 16 bytes"),
              std::string::npos)
        << server.Log();
}

TEST_P(ServerProcessTest, StartsWarnsAboutMissingKeysAndStopsOnSigterm) {
    ServerProcess server(db_->url(), {});
    ASSERT_GT(server.port(), 0) << server.Log();
    LoginAnswer a = LoginOver(server.port(), "logged");
    ASSERT_FALSE(a.sessionToken.empty());
    HttpReply r = PostJson(server.port(), std::string(op::kGetInventory), "{}", a.sessionToken);
    EXPECT_EQ(r.status, 200);
    server.Signal(SIGTERM);
    int status = server.Wait(20s);
    ASSERT_NE(status, -1) << "still running after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << server.Log();
    std::string log = server.Log();
    EXPECT_NE(log.find("no store public key"), std::string::npos) << log;
    EXPECT_NE(log.find("no games sign-in key"), std::string::npos);
    EXPECT_NE(log.find("no operator key"), std::string::npos);
    EXPECT_NE(log.find("POST /v1/GetInventory 200"), std::string::npos) << "request log";
    EXPECT_EQ(log.find(a.sessionToken), std::string::npos) << "the log must not hold a token";
}

TEST_P(ServerProcessTest, ABytePathThatIsNotUtf8IsLoggedEscaped) {
    ServerProcess server(db_->url(), {});
    ASSERT_GT(server.port(), 0) << server.Log();
    RawConnection raw(server.port());
    raw.Send("GET /heal\xbdh\xff HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(raw.ReadUntilClosed(10).substr(0, 12), "HTTP/1.1 404");
    server.Signal(SIGTERM);
    server.Wait(20s);
    std::string log = server.Log();
    EXPECT_NE(log.find("GET /heal%BDh%FF 404"), std::string::npos) << log;
    EXPECT_EQ(log.find('\xbd'), std::string::npos) << "raw bytes in the log";
    EXPECT_EQ(log.find('\xff'), std::string::npos);
}

TEST_P(ServerProcessTest, SigkillDuringWritesLosesNoAcknowledgedWrite) {
    constexpr int kWriters = 8;
    constexpr int kAckedBeforeKill = 6;
    std::vector<LoginAnswer> players(kWriters);
    std::vector<std::atomic<int>> acked(kWriters);
    {
        ServerProcess server(db_->url(), {});
        ASSERT_GT(server.port(), 0) << server.Log();
        for (int i = 0; i < kWriters; ++i) {
            players[i] = LoginOver(server.port(), "writer-" + std::to_string(i));
            ASSERT_FALSE(players[i].sessionToken.empty());
        }
        std::vector<std::thread> writers;
        for (int i = 0; i < kWriters; ++i) {
            writers.emplace_back([&, i] {
                for (int n = 1;; ++n) {
                    Json save{{"entity", ToJson(players[i].entity)},
                              {"objects",
                               {{{"name", "Progress"}, {"data", {{"n", n}}}},
                                {{"name", "Other"}, {"data", {{"n", n}}}}}}};
                    if (PostJson(server.port(), std::string(op::kSetObjects), save.dump(),
                                 players[i].sessionToken)
                            .status != 200) {
                        return;
                    }
                    Json stat{{"statistics", {{{"name", "Gold"}, {"value", n}}}}};
                    if (PostJson(server.port(), std::string(op::kUpdateStatistics), stat.dump(),
                                 players[i].sessionToken)
                            .status != 200) {
                        return;
                    }
                    acked[i] = n;
                }
            });
        }
        // Killed once every writer has had kAckedBeforeKill writes acknowledged, however long
        // that takes on this machine (the deadline only stops a server that never answers).
        auto everyoneWrote = [&] {
            for (const std::atomic<int>& n : acked)
                if (n < kAckedBeforeKill) return false;
            return true;
        };
        auto deadline = std::chrono::steady_clock::now() + 120s;
        while (!everyoneWrote() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        server.Signal(SIGKILL);
        for (auto& t : writers)
            t.join();
        int status = server.Wait(10s);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    ServerProcess restarted(db_->url(), {});
    ASSERT_GT(restarted.port(), 0) << restarted.Log();
    for (int i = 0; i < kWriters; ++i) {
        SCOPED_TRACE("writer " + std::to_string(i));
        int n = acked[i];
        EXPECT_GE(n, kAckedBeforeKill) << "the load did not get going";
        LoginAnswer again = LoginOver(restarted.port(), "writer-" + std::to_string(i));
        ASSERT_EQ(again.accountId, players[i].accountId);
        HttpReply objects =
            PostJson(restarted.port(), std::string(op::kGetObjects),
                     Json{{"entity", ToJson(again.entity)}}.dump(), again.sessionToken);
        ASSERT_EQ(objects.status, 200);
        // The write under way when the server died may or may not have landed; none before it
        // may be missing.
        int stored = objects.body["objects"]["Progress"]["n"];
        EXPECT_GE(stored, n);
        EXPECT_LE(stored, n + 1);
        EXPECT_EQ(objects.body["objects"]["Other"]["n"], stored) << "both objects in one write";
        HttpReply stats = PostJson(restarted.port(), std::string(op::kGetStatistics),
                                   Json{{"names", {"Gold"}}}.dump(), again.sessionToken);
        ASSERT_EQ(stats.status, 200);
        int gold = stats.body["statistics"][0]["value"];
        EXPECT_GE(gold, n);
        EXPECT_LE(gold, n + 1);
    }
}

TEST_P(ServerProcessTest, ASubtractionWhoseAnswerWasLostIsRetriedOnceAcrossARestart) {
    const std::string subtract(op::kSubtractCurrency);
    const Json purchase{
        {"currency", "GD"}, {"amount", 120}, {"requestId", "lost-answer-0000000001"}};
    std::string accountId;
    {
        ServerProcess server(db_->url(), {"PIXELKEEP_STARTING_BALANCES=GD=500"});
        ASSERT_GT(server.port(), 0) << server.Log();
        pk::test::AnswerDropper relay(server.port());
        LoginAnswer a = LoginOver(server.port(), "unlucky");
        ASSERT_FALSE(a.sessionToken.empty());
        accountId = a.accountId;

        relay.DropAnswers(subtract);
        HttpReply lost = PostJson(relay.port(), subtract, purchase.dump(), a.sessionToken);
        EXPECT_EQ(lost.status, 0) << "the caller must not get this answer";
        ASSERT_EQ(relay.Dropped(subtract), 1);

        // Retries at once, several of them together, as impatient clients would.
        std::vector<HttpReply> retries(6);
        std::vector<std::thread> threads;
        for (HttpReply& r : retries) {
            threads.emplace_back(
                [&] { r = PostJson(relay.port(), subtract, purchase.dump(), a.sessionToken); });
        }
        for (auto& t : threads)
            t.join();
        for (const HttpReply& r : retries) {
            ASSERT_EQ(r.status, 200) << r.body.dump();
            EXPECT_EQ(r.body["balance"], 380);
        }
        server.Kill();
    }
    ServerProcess restarted(db_->url(), {"PIXELKEEP_STARTING_BALANCES=GD=500"});
    ASSERT_GT(restarted.port(), 0) << restarted.Log();
    LoginAnswer again = LoginOver(restarted.port(), "unlucky");
    ASSERT_EQ(again.accountId, accountId);
    HttpReply late = PostJson(restarted.port(), subtract, purchase.dump(), again.sessionToken);
    ASSERT_EQ(late.status, 200) << late.body.dump();
    EXPECT_EQ(late.body["balance"], 380);
    HttpReply inventory =
        PostJson(restarted.port(), std::string(op::kGetInventory), "{}", again.sessionToken);
    ASSERT_EQ(inventory.status, 200);
    EXPECT_EQ(inventory.body["currencies"]["GD"], 380) << "charged once in all";
}

}  // namespace
}  // namespace pk::backend::test
