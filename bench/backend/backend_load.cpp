// Load tool for pixelkeep-server: N clients on keep-alive connections, each running one kind
// of call back to back for a fixed time. Reports calls per second, median and 99th-percentile
// latency for logins, saves (two stored objects in one call) and loads.
//   pixelkeep-load --url http://127.0.0.1:8470 --clients 64 --seconds 10
#include <httplib.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "backend/api/json.h"
#include "backend/api/operations.h"

namespace {

using namespace pk::backend;
using Clock = std::chrono::steady_clock;

struct Player {
    std::string customId;
    LoginAnswer login;
};

struct PhaseResult {
    std::vector<double> latenciesMs;
    long errors = 0;
    double seconds = 0;
};

std::string SaveBody(const EntityKey& entity, int round) {
    Json heroes = Json::object();
    for (int unit = 1; unit <= 24; ++unit)
        heroes[std::to_string(unit)] = {round % 6, 1 + unit % 10, unit % 4};
    Json body{{"entity", ToJson(entity)},
              {"objects",
               {{{"name", "PlayerData"}, {"data", heroes}},
                {{"name", "StageProgress"},
                 {"data", {{"Key", std::to_string(round % 20)}, {"Value", "125.7"}}}}}}};
    return body.dump();
}

std::unique_ptr<httplib::Client> Connect(const std::string& url) {
    auto c = std::make_unique<httplib::Client>(url);
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);
    c->set_read_timeout(30, 0);
    return c;
}

std::string LoginBody(const std::string& id) {
    return Json{{"titleId", "pixelkeep"}, {"customId", id}, {"createAccount", true}}.dump();
}

// Runs `call` back to back on every client for `seconds`.
template <class Call>
PhaseResult RunPhase(const std::string& url, std::vector<Player>& players, double seconds,
                     Call call) {
    std::vector<std::vector<double>> latencies(players.size());
    std::atomic<long> errors{0};
    std::atomic<bool> go{false};
    auto end = std::make_shared<Clock::time_point>();
    std::vector<std::thread> threads;
    for (size_t i = 0; i < players.size(); ++i) {
        threads.emplace_back([&, i] {
            auto client = Connect(url);
            while (!go)
                std::this_thread::yield();
            for (int round = 0; Clock::now() < *end; ++round) {
                auto start = Clock::now();
                bool ok = call(*client, players[i], round);
                auto took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                if (ok) {
                    latencies[i].push_back(took);
                } else {
                    ++errors;
                }
            }
        });
    }
    auto start = Clock::now();
    *end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    go = true;
    for (auto& t : threads)
        t.join();
    PhaseResult result;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& l : latencies)
        result.latenciesMs.insert(result.latenciesMs.end(), l.begin(), l.end());
    result.errors = errors;
    return result;
}

void Report(const char* name, PhaseResult r) {
    std::sort(r.latenciesMs.begin(), r.latenciesMs.end());
    auto at = [&](double q) {
        return r.latenciesMs.empty()
                   ? 0.0
                   : r.latenciesMs[static_cast<size_t>(q * (r.latenciesMs.size() - 1))];
    };
    std::printf("%-7s %9.0f /s   median %7.2f ms   p99 %7.2f ms   calls %8zu   errors %ld\n", name,
                r.latenciesMs.size() / r.seconds, at(0.5), at(0.99), r.latenciesMs.size(),
                r.errors);
    std::fflush(stdout);
}

std::atomic<int> reported{0};

bool Ok(const httplib::Result& r) {
    if (r && r->status == 200) return true;
    if (reported++ < 5) {
        std::fprintf(stderr, "pixelkeep-load: %s\n",
                     r ? ("HTTP " + std::to_string(r->status) + " " + r->body).c_str()
                       : httplib::to_string(r.error()).c_str());
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Load test for pixelkeep-server"};
    std::string url = "http://127.0.0.1:8470";
    int clients = 64;
    double seconds = 10;
    std::string tag = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    app.add_option("--url", url, "the server");
    app.add_option("--clients", clients, "concurrent clients")->check(CLI::Range(1, 4096));
    app.add_option("--seconds", seconds, "length of each phase")->check(CLI::Range(0.5, 3600.0));
    CLI11_PARSE(app, argc, argv);

    std::vector<Player> players(clients);
    for (int i = 0; i < clients; ++i) {
        players[i].customId = "load-" + tag + "-" + std::to_string(i);
        auto client = Connect(url);
        auto r = client->Post(std::string(op::kLoginWithCustomId), LoginBody(players[i].customId),
                              "application/json");
        if (!Ok(r)) {
            std::fprintf(stderr, "pixelkeep-load: cannot log in at %s\n", url.c_str());
            return 1;
        }
        FromJson(Json::parse(r->body), players[i].login);
    }
    std::printf("%s, %d clients, %.0f s per phase\n", url.c_str(), clients, seconds);

    Report("login", RunPhase(url, players, seconds, [](httplib::Client& c, Player& p, int) {
               return Ok(c.Post(std::string(op::kLoginWithCustomId), LoginBody(p.customId),
                                "application/json"));
           }));
    // Later phases use a session of their own, made after the login phase.
    for (auto& p : players) {
        auto c = Connect(url);
        auto r =
            c->Post(std::string(op::kLoginWithCustomId), LoginBody(p.customId), "application/json");
        if (Ok(r)) FromJson(Json::parse(r->body), p.login);
    }
    Report("save", RunPhase(url, players, seconds, [](httplib::Client& c, Player& p, int round) {
               httplib::Headers h{{std::string(op::kSessionHeader), p.login.sessionToken}};
               return Ok(c.Post(std::string(op::kSetObjects), h, SaveBody(p.login.entity, round),
                                "application/json"));
           }));
    Report(
        "load", RunPhase(url, players, seconds, [](httplib::Client& c, Player& p, int) {
            httplib::Headers h{{std::string(op::kSessionHeader), p.login.sessionToken}};
            return Ok(c.Post(std::string(op::kGetObjects), h,
                             Json{{"entity", ToJson(p.login.entity)}}.dump(), "application/json"));
        }));
    return 0;
}
