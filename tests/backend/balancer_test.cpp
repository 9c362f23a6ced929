// Three pixelkeep-servers on one PostgreSQL behind HAProxy (Debian's haproxy, started here as
// PostgreSQL is), with /health as its check: every server restarted in turn (SIGTERM, then
// started again) while clients save through the balancer, and no client sees a failure.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "backend/api/operations.h"
#include "backend/store/random_id.h"
#include "tests/backend/backend_fixture.h"
#include "tests/support/server_process.h"

namespace pk::backend::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kHaproxy = "/usr/sbin/haproxy";
// The balancer's own address towards the servers, the one they trust to name clients.
constexpr const char* kBalancerAddress = "127.0.0.9";

// haproxy in the foreground with a configuration of its own, stopped with the test.
class Haproxy {
  public:
    Haproxy(int port, const std::vector<int>& servers) {
        config_ = (fs::temp_directory_path() / ("pk-haproxy-" + RandomHex(6) + ".cfg")).string();
        std::ofstream cfg(config_);
        cfg << "global\n  maxconn 4096\n"
               "defaults\n  mode http\n  timeout connect 2s\n  timeout client 30s\n"
               "  timeout server 30s\n  timeout http-keep-alive 5s\n"
               // A request a server could not take (stopped, closed under it) goes to another;
               // it is held whole before it is sent so that it can be sent again.
               "  retries 3\n  option redispatch 1\n  option http-buffer-request\n"
               "  retry-on conn-failure empty-response response-timeout\n"
               "frontend game\n  bind 127.0.0.1:"
            << port
            << "\n  default_backend servers\n"
               "backend servers\n  balance roundrobin\n  option httpchk GET /health\n"
               "  http-check expect status 200\n"
               "  default-server inter 200ms fall 1 rise 2 send-proxy source "
            << kBalancerAddress << "\n";
        for (size_t i = 0; i < servers.size(); ++i)
            cfg << "  server s" << i << " 127.0.0.1:" << servers[i] << " check\n";
        cfg.close();
        pid_ = fork();
        if (pid_ == 0) {
            std::freopen("/dev/null", "w", stdout);
            execl(kHaproxy, kHaproxy, "-db", "-f", config_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Haproxy() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        fs::remove(config_);
    }

  private:
    std::string config_;
    pid_t pid_ = -1;
};

class BalancerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string skip = TestDatabase::SkipReason("postgresql");
        if (!skip.empty()) GTEST_SKIP() << skip;
        if (access(kHaproxy, X_OK) != 0) GTEST_SKIP() << "haproxy is not installed (scripts/setup)";
        db_ = std::make_unique<TestDatabase>("postgresql");
    }
    std::unique_ptr<pk::test::ServerProcess> StartServer(int port) {
        return std::make_unique<pk::test::ServerProcess>(pk::test::ServerLaunch{
            .database = db_->url(),
            .listen = "127.0.0.1:" + std::to_string(port),
            .env = {"PIXELKEEP_LOGINS_PER_MINUTE=0", "PIXELKEEP_NEW_ACCOUNTS_PER_MINUTE=0"},
            .args = {"--threads", "16", "--quiet", "--trusted-proxy", kBalancerAddress}});
    }
    std::unique_ptr<TestDatabase> db_;
};

bool Healthy(int port) {
    RawConnection c(port);
    c.Send("GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    return c.ReadUntilClosed(2).substr(0, 12) == "HTTP/1.1 200";
}

TEST_F(BalancerTest, ARollingRestartUnderSaveLoadFailsNoClientRequest) {
    std::vector<int> ports;
    std::vector<std::unique_ptr<pk::test::ServerProcess>> servers;
    for (int i = 0; i < 3; ++i) {
        ports.push_back(pk::test::FreeLoopbackPort());
        servers.push_back(StartServer(ports.back()));
        ASSERT_TRUE(servers.back()->running()) << servers.back()->Log();
    }
    int front = pk::test::FreeLoopbackPort();
    Haproxy balancer(front, ports);
    auto until = std::chrono::steady_clock::now() + 20s;
    while (!Healthy(front) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(Healthy(front)) << "the balancer did not come up";
    std::this_thread::sleep_for(1s);  // every server seen up

    constexpr int kClients = 12;
    std::atomic<bool> loading{true};
    std::atomic<int> failures{0};
    std::vector<int> acked(kClients, 0);
    std::vector<LoginAnswer> players(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        HttpReply login = PostJson(front, std::string(op::kLoginWithCustomId),
                                   Json{{"titleId", kTitle},
                                        {"customId", "rolling-" + std::to_string(i)},
                                        {"createAccount", true}}
                                       .dump());
        ASSERT_EQ(login.status, 200) << login.body.dump();
        FromJson(login.body, players[i]);
    }
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            for (int n = 1; loading; ++n) {
                Json save{{"entity", ToJson(players[i].entity)},
                          {"objects", {{{"name", "Progress"}, {"data", {{"n", n}}}}}}};
                HttpReply r = PostJson(front, std::string(op::kSetObjects), save.dump(),
                                       players[i].sessionToken);
                if (r.status != 200) {
                    ++failures;
                    std::fprintf(stderr, "save failed: %d %s\n", r.status, r.body.dump().c_str());
                    continue;
                }
                acked[i] = n;
            }
        });
    }
    std::this_thread::sleep_for(1s);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("server " + std::to_string(i));
        servers[i]->Signal(SIGTERM);
        int status = servers[i]->Wait(20s);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << servers[i]->Log();
        servers[i] = StartServer(ports[i]);
        ASSERT_TRUE(servers[i]->running()) << servers[i]->Log();
        std::this_thread::sleep_for(1500ms);  // back in the balancer's rotation, under load
    }
    loading = false;
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(failures.load(), 0) << "requests failed as the clients saw them";
    for (int i = 0; i < kClients; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(acked[i], 10) << "the load went on through the restarts";
        HttpReply read =
            PostJson(front, std::string(op::kGetObjects),
                     Json{{"entity", ToJson(players[i].entity)}}.dump(), players[i].sessionToken);
        ASSERT_EQ(read.status, 200);
        EXPECT_EQ(read.body["objects"]["Progress"]["n"], acked[i]) << "the last save is kept";
    }
}

}  // namespace
}  // namespace pk::backend::test
