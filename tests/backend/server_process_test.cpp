// The real pixelkeep-server program: start-up messages, graceful stop, and no acknowledged
// write lost when it is killed with SIGKILL under load.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "backend/api/operations.h"
#include "backend/store/random_id.h"
#include "tests/backend/backend_fixture.h"

namespace pk::backend::test {
namespace {

using namespace std::chrono_literals;

// pixelkeep-server as a child process on a free loopback port; its log goes to a file.
class ServerProcess {
  public:
    ServerProcess(const std::string& dbUrl, const std::vector<std::string>& env,
                  const std::string& listen = "127.0.0.1:0",
                  const std::vector<std::string>& extraArgs = {}) {
        logPath_ = (std::filesystem::temp_directory_path() / ("pk-server-" + RandomHex(6) + ".log"))
                       .string();
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            FILE* log = std::fopen(logPath_.c_str(), "w");
            if (log) dup2(fileno(log), STDERR_FILENO);
            close(out[0]);
            // Only the settings the test gives, whatever the developer's shell holds.
            for (const char* name :
                 {"PIXELKEEP_STORE_PUBLIC_KEY", "PIXELKEEP_STORE_PUBLIC_KEY_FILE",
                  "PIXELKEEP_GAMES_KEY", "PIXELKEEP_OPERATOR_KEY", "PIXELKEEP_TITLE_ID",
                  "PIXELKEEP_STARTING_BALANCES"}) {
                unsetenv(name);
            }
            for (const std::string& e : env)
                putenv(const_cast<char*>(e.c_str()));
            std::vector<std::string> args = {PK_SERVER_BINARY, "--listen", listen, "--db", dbUrl,
                                             "--threads",      "32"};
            args.insert(args.end(), extraArgs.begin(), extraArgs.end());
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(PK_SERVER_BINARY, argv.data());
            _exit(127);
        }
        close(out[1]);
        // "pixelkeep-server: listening on http://127.0.0.1:PORT"
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line.push_back(c);
        close(out[0]);
        size_t colon = line.rfind(':');
        if (line.find("listening") != std::string::npos && colon != std::string::npos) {
            port_ = std::stoi(line.substr(colon + 1));
        }
    }

    ~ServerProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove(logPath_);
    }

    int port() const { return port_; }
    void Signal(int sig) { kill(pid_, sig); }
    // The exit status, or -1 if it did not end in time.
    int Wait(std::chrono::seconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return status;
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
    std::string Log() const {
        std::ifstream in(logPath_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    bool exited_ = false;
    std::string logPath_;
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

}  // namespace
}  // namespace pk::backend::test
