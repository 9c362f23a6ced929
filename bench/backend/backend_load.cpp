// Load tool for pixelkeep-server: N clients on keep-alive connections, each running one kind
// of call back to back for a fixed time. Reports calls per second, median and 99th-percentile
// latency for logins, saves (two stored objects in one call) and loads.
//   pixelkeep-load --url http://127.0.0.1:8470 --clients 64 --seconds 10
// Several servers: --url A,B,C spreads the clients over them. --health also measures GET
// /health meanwhile. --exact checks balances and receipts through all the servers given (needs
// PIXELKEEP_OPERATOR_KEY and a store key made with --make-store-key).
#include <httplib.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backend/api/json.h"
#include "backend/api/operations.h"
#include "engine/platform/receipt_signing.h"

namespace {

using namespace pk::backend;
using Clock = std::chrono::steady_clock;

// customId stays fixed for the run, while login is replaced after the login phase. In a phase,
// thread i touches only players[i], so no lock is needed.
struct Player {
    std::string customId;
    LoginAnswer login;
};

// latenciesMs holds successful calls only. In the client phases errors counts each failed call,
// and unanswered is the part of those that got no response.
struct PhaseResult {
    std::vector<double> latenciesMs;
    long errors = 0;
    long unanswered = 0;  // sent, and the connection closed without an answer
    double seconds = 0;
};

// Counts over the whole run, because Ok has no access to the result of the phase calling it;
// RunPhase takes the difference between its start and end.
std::atomic<long> unansweredCalls{0};

// The body varies with round, so successive saves write different data: in round 7, hero 13
// becomes [1, 4, 1]. Heroes repeat every 6 rounds and the stage key every 20, so a whole body
// recurs after 60.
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
    // Without this, Nagle's algorithm could hold back small packets and its delay would show up as
    // server latency.
    c->set_tcp_nodelay(true);
    c->set_read_timeout(30, 0);
    return c;
}

std::string LoginBody(const std::string& id) {
    return Json{{"titleId", "pixelkeep"}, {"customId", id}, {"createAccount", true}}.dump();
}

// Runs `call` back to back on every client for `seconds`; client i talks to urls[i % n].
template <class Call>
PhaseResult RunPhase(const std::vector<std::string>& urls, std::vector<Player>& players,
                     double seconds, Call call) {
    // One vector per thread lets each append without a lock; they are merged after the threads
    // have been joined.
    std::vector<std::vector<double>> latencies(players.size());
    std::atomic<long> errors{0};
    std::atomic<bool> go{false};
    long unansweredBefore = unansweredCalls;
    auto end = std::make_shared<Clock::time_point>();
    std::vector<std::thread> threads;
    for (size_t i = 0; i < players.size(); ++i) {
        // i is copied because the loop goes on changing it; everything else is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            auto client = Connect(urls[i % urls.size()]);
            // Threads wait here so that the clients start together. Building a client opens no
            // connection, so a thread's first timed call includes connecting.
            while (!go)
                std::this_thread::yield();
            // The deadline is checked between calls only: a call begun just before it runs to its
            // end and still counts.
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
    // The deadline must be written before this store: a thread that sees go as true is then sure
    // to see the finished value of *end.
    go = true;
    for (auto& t : threads)
        t.join();
    PhaseResult result;
    // Measured after the joins, not taken from the requested length, so that calls running past
    // the deadline do not inflate the rate.
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& l : latencies)
        result.latenciesMs.insert(result.latenciesMs.end(), l.begin(), l.end());
    result.errors = errors;
    result.unanswered = unansweredCalls - unansweredBefore;
    return result;
}

// Takes the result by value because it sorts it. A percentile is the sample at the rounded-down
// rank: with 1000 samples the median is index 499 and p99 index 989. The empty case is answered
// first, as size() - 1 would wrap around. The rate counts successful calls only.
void Report(const char* name, PhaseResult r) {
    std::sort(r.latenciesMs.begin(), r.latenciesMs.end());
    auto at = [&](double q) {
        return r.latenciesMs.empty()
                   ? 0.0
                   : r.latenciesMs[static_cast<size_t>(q * (r.latenciesMs.size() - 1))];
    };
    std::printf(
        "%-7s %9.0f /s   median %7.2f ms   p99 %7.2f ms   max %7.2f ms   calls %8zu   errors %ld"
        " (unanswered %ld)\n",
        name, r.latenciesMs.size() / r.seconds, at(0.5), at(0.99), at(1.0), r.latenciesMs.size(),
        r.errors, r.unanswered);
    std::fflush(stdout);
}

std::atomic<int> reported{0};

// A Read error means that no response could be read, so it also counts as unanswered; other
// failures, such as a refused connection, count only as errors. Callers rely on true meaning that
// r holds a 200 response.
bool Ok(const httplib::Result& r) {
    if (r && r->status == 200) return true;
    if (!r && r.error() == httplib::Error::Read) ++unansweredCalls;
    // Shared by all threads and phases: the first five failures of the run are printed, and later
    // ones are only counted.
    if (reported++ < 5) {
        std::fprintf(stderr, "pixelkeep-load: %s\n",
                     r ? ("HTTP " + std::to_string(r->status) + " " + r->body).c_str()
                       : httplib::to_string(r.error()).c_str());
    }
    return false;
}

// Empty parts are dropped, so "A,,B," gives A and B, and a text of commas alone gives an empty
// list, which main refuses. Spaces are kept.
std::vector<std::string> SplitUrls(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        if (!part.empty()) out.push_back(part);
    return out;
}

// GET /health every 20 ms on its own connection while `running`.
PhaseResult ProbeHealth(const std::string& url, const std::atomic<bool>& running) {
    PhaseResult result;
    auto client = Connect(url);
    auto start = Clock::now();
    while (running) {
        auto t = Clock::now();
        auto r = client->Get(std::string(op::kHealth));
        double took = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
        if (r && r->status == 200) {
            result.latenciesMs.push_back(took);
        } else {
            ++result.errors;
        }
        // The pause follows the answer, so the period is 20 ms plus the latency: with answers in 5
        // ms, about 40 probes a second. The reported rate reflects this pacing, not what the
        // server can do.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

// Makes one call on a fresh connection and returns an object in each case, with the status under
// httpStatus: 0 when there was no response, and no other fields when the body is not a JSON
// object. Callers can therefore read fields with a default and need no exception handling.
Json Call(const std::string& url, std::string_view path, const Json& body,
          const std::string& token = "", const std::string& operatorKey = "") {
    auto c = Connect(url);
    httplib::Headers h;
    if (!token.empty()) h.emplace(std::string(op::kSessionHeader), token);
    if (!operatorKey.empty()) h.emplace(std::string(op::kOperatorHeader), operatorKey);
    auto r = c->Post(std::string(path), h, body.dump(), "application/json");
    if (!r) return Json{{"httpStatus", 0}};
    Json answer = Json::parse(r->body, nullptr, false);
    if (!answer.is_object()) answer = Json::object();
    answer["httpStatus"] = r->status;
    return answer;
}

// Concurrent subtractions and one receipt, spread over every server: the balance must come
// out exact, never below 0, and the receipt credited once.
int CheckExact(const std::vector<std::string>& urls, const std::string& storeKeyFile,
               const std::string& tag) {
    const char* operatorKey = std::getenv("PIXELKEEP_OPERATOR_KEY");
    std::ifstream keyFile(storeKeyFile);
    std::string privateKey((std::istreambuf_iterator<char>(keyFile)), {});
    // A key file that cannot be opened also reads as an empty string, so this one test covers a
    // missing option, a missing file and an empty one. Exit code 2 marks bad set-up, 1 a failed
    // check.
    if (!operatorKey || privateKey.empty()) {
        std::fprintf(stderr,
                     "pixelkeep-load: --exact needs PIXELKEEP_OPERATOR_KEY and --store-key\n");
        return 2;
    }
    // Indexes wrap around, so the fixed numbers below work with any number of servers: with two,
    // at(2) is the first again. Granting, reading and subtracting through different indexes tests
    // that the servers agree.
    auto at = [&](size_t i) { return urls[i % urls.size()]; };
    LoginAnswer player;
    FromJson(Call(at(0), op::kLoginWithCustomId, Json::parse(LoginBody("exact-" + tag))), player);
    auto balance = [&](size_t server) {
        Json inv = Call(at(server), op::kGetInventory, Json::object(), player.sessionToken);
        return inv["currencies"].value("GD", int64_t{0});
    };
    int64_t start = balance(0);
    Json granted = Call(at(1), op::kAdminGrantCurrency,
                        {{"accountId", player.accountId}, {"currency", "GD"}, {"amount", 1000}}, "",
                        operatorKey);
    if (granted["httpStatus"] != 200) {
        std::fprintf(stderr, "pixelkeep-load: grant failed: %s\n", granted.dump().c_str());
        return 1;
    }
    // A new account may already hold a starting balance, so the expected figures build on what was
    // read. That balance must not exceed 1106, or the funds would cover more than the 300
    // subtractions made.
    int64_t funds = start + 1000;
    constexpr int kSubtractions = 300;
    constexpr int64_t kAmount = 7;
    std::atomic<int> ok{0}, refused{0}, other{0}, negative{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kSubtractions; ++i) {
        threads.emplace_back([&, i] {
            Json r = Call(at(static_cast<size_t>(i)), op::kSubtractCurrency,
                          {{"currency", "GD"}, {"amount", kAmount}}, player.sessionToken);
            if (r["httpStatus"] == 200) {
                ++ok;
                // A 200 answer without a balance falls back to -1 and so fails the check as well.
                if (r.value("balance", int64_t{-1}) < 0) ++negative;
            } else if (r.value("name", "") == "InsufficientFunds") {
                ++refused;
            } else {
                ++other;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // The vector is used again for the receipts; joining the finished threads a second time would
    // throw.
    threads.clear();
    // Integer division gives the number that fit: from 1000, 142 subtractions of 7 take 994 and
    // leave 6, and the other 158 must be refused.
    int64_t expectedOk = funds / kAmount;
    int64_t afterSubtractions = balance(2);
    bool subtractionsExact = ok == expectedOk && other == 0 && negative == 0 &&
                             afterSubtractions == funds - expectedOk * kAmount;
    std::printf(
        "exact: %d subtractions of %lld from %lld over %zu servers: %d done, %d refused, "
        "%d failed otherwise; balance %lld (expected %lld) %s\n",
        kSubtractions, static_cast<long long>(kAmount), static_cast<long long>(funds), urls.size(),
        ok.load(), refused.load(), other.load(), static_cast<long long>(afterSubtractions),
        static_cast<long long>(funds - expectedOk * kAmount), subtractionsExact ? "PASS" : "FAIL");

    // Kept as text, because the signature covers exact bytes: the same string is signed and sent,
    // and dumping it again could change it. The tag gives each run an order id of its own.
    std::string purchase = Json{
        {"orderId", "GPA.exact-" + tag},
        {"packageName", "com.pixelkeep.game"},
        {"productId", "crystal.100"},
        {"purchaseTime", 1766448000000},
        {"purchaseState", 0},
        {"purchaseToken",
         "token-exact-" + tag}}.dump();
    std::string signature = pk::platform::SignReceipt(privateKey, purchase);
    constexpr int kValidations = 30;
    std::atomic<int> credited{0}, answered{0};
    for (int i = 0; i < kValidations; ++i) {
        threads.emplace_back([&, i] {
            Json r = Call(at(static_cast<size_t>(i)), op::kValidateReceipt,
                          {{"currencyCode", "KRW"},
                           {"purchasePrice", 120000},
                           {"receiptJson", purchase},
                           {"signature", signature}},
                          player.sessionToken);
            if (r["httpStatus"] == 200) ++answered;
            if (r.value("credited", false)) ++credited;
        });
    }
    for (auto& t : threads)
        t.join();
    int64_t afterReceipt = balance(1);
    // Repeats must still be answered with 200, but just one of the 30 may report a credit, and the
    // balance must rise by 100 once.
    bool receiptOnce =
        credited == 1 && answered == kValidations && afterReceipt == afterSubtractions + 100;
    std::printf(
        "exact: one receipt validated %d times over %zu servers: credited %d time(s), "
        "balance %lld (expected %lld) %s\n",
        kValidations, urls.size(), credited.load(), static_cast<long long>(afterReceipt),
        static_cast<long long>(afterSubtractions + 100), receiptOnce ? "PASS" : "FAIL");
    return subtractionsExact && receiptOnce ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Load test for pixelkeep-server"};
    std::string urlList = "http://127.0.0.1:8470";
    int clients = 64;
    double seconds = 10;
    std::string phases = "login,save,load";
    bool health = false, exact = false;
    std::string makeStoreKey, storeKey;
    // Goes into custom ids, order ids and request ids, so that a run does not meet the accounts or
    // receipts of an earlier one.
    std::string tag = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    app.add_option("--url", urlList, "the server, or several separated by commas");
    app.add_option("--clients", clients, "concurrent clients")->check(CLI::Range(1, 4096));
    app.add_option("--seconds", seconds, "length of each phase")->check(CLI::Range(0.5, 3600.0));
    app.add_option("--phases", phases,
                   "which phases, of login,save,load,pay,payonce (pay: subtract 1 crystal; "
                   "payonce: the same with a request id of its own; both need a starting "
                   "balance)");
    app.add_flag("--health", health, "measure GET /health on the first server meanwhile");
    app.add_flag("--exact", exact, "check balances and one receipt through every server");
    app.add_option("--store-key", storeKey, "private store key (PEM) for --exact");
    app.add_option("--make-store-key", makeStoreKey,
                   "write a new private store key to this file, print its public half, and end");
    CLI11_PARSE(app, argc, argv);
    std::vector<std::string> urls = SplitUrls(urlList);
    if (urls.empty()) return 2;

    // This mode and --exact end the program before any load is made. An existing file at the given
    // path is overwritten.
    if (!makeStoreKey.empty()) {
        pk::platform::RsaKeyPair keys = pk::platform::GenerateRsaKeyPair();
        std::ofstream(makeStoreKey) << keys.privateKeyPem;
        std::printf("%s\n", keys.publicKeyBase64.c_str());
        return 0;
    }
    if (exact) return CheckExact(urls, storeKey, tag);

    // These logins are untimed and come one after another, and the first failure ends the run.
    // They create the accounts, so the login phase measures logins to existing ones. Player i uses
    // the same server here as in RunPhase.
    std::vector<Player> players(clients);
    for (int i = 0; i < clients; ++i) {
        players[i].customId = "load-" + tag + "-" + std::to_string(i);
        auto client = Connect(urls[static_cast<size_t>(i) % urls.size()]);
        auto r = client->Post(std::string(op::kLoginWithCustomId), LoginBody(players[i].customId),
                              "application/json");
        if (!Ok(r)) {
            std::fprintf(stderr, "pixelkeep-load: cannot log in at %s\n", urlList.c_str());
            return 1;
        }
        FromJson(Json::parse(r->body), players[i].login);
    }
    std::printf("%s, %d clients, %.0f s per phase\n", urlList.c_str(), clients, seconds);

    std::atomic<bool> probing{health};
    PhaseResult healthResult;
    std::thread prober;
    // The prober runs across all the chosen phases, and healthResult belongs to it until the join
    // below.
    if (health) prober = std::thread([&] { healthResult = ProbeHealth(urls[0], probing); });
    auto wanted = [&](const std::string& phase) {
        // The added commas make only whole names match, so "payonce" does not also select "pay".
        // Unknown names are ignored, and phases run in the order of the code, not of the option.
        return ("," + phases + ",").find("," + phase + ",") != std::string::npos;
    };

    if (wanted("login")) {
        Report("login", RunPhase(urls, players, seconds, [](httplib::Client& c, Player& p, int) {
                   return Ok(c.Post(std::string(op::kLoginWithCustomId), LoginBody(p.customId),
                                    "application/json"));
               }));
        // Later phases use a session of their own, made after the login phase.
        for (size_t i = 0; i < players.size(); ++i) {
            auto c = Connect(urls[i % urls.size()]);
            auto r = c->Post(std::string(op::kLoginWithCustomId), LoginBody(players[i].customId),
                             "application/json");
            if (Ok(r)) FromJson(Json::parse(r->body), players[i].login);
        }
    }
    if (wanted("save")) {
        Report("save",
               RunPhase(urls, players, seconds, [](httplib::Client& c, Player& p, int round) {
                   httplib::Headers h{{std::string(op::kSessionHeader), p.login.sessionToken}};
                   return Ok(c.Post(std::string(op::kSetObjects), h,
                                    SaveBody(p.login.entity, round), "application/json"));
               }));
    }
    // By default this follows the save phase and reads back what it stored; chosen without it, the
    // accounts are new and this tool has saved nothing in them.
    if (wanted("load")) {
        Report("load", RunPhase(urls, players, seconds, [](httplib::Client& c, Player& p, int) {
                   httplib::Headers h{{std::string(op::kSessionHeader), p.login.sessionToken}};
                   return Ok(c.Post(std::string(op::kGetObjects), h,
                                    Json{{"entity", ToJson(p.login.entity)}}.dump(),
                                    "application/json"));
               }));
    }
    // A subtraction of 1 per call, without and with a request id: what keeping the id costs.
    auto pay = [](bool withId) {
        return [withId](httplib::Client& c, Player& p, int round) {
            httplib::Headers h{{std::string(op::kSessionHeader), p.login.sessionToken}};
            SubtractCurrencyRequest request{"GD", 1, {}};
            // The id must be new for each call, or the server would answer the kept balance
            // without subtracting. The custom id separates the players and the round separates one
            // player's calls.
            if (withId) request.requestId = p.customId + "-" + std::to_string(round);
            return Ok(c.Post(std::string(op::kSubtractCurrency), h, ToJson(request).dump(),
                             "application/json"));
        };
    };
    // Each call takes 1, so the starting balance has to outlast the phase: once it is used up,
    // calls are refused and count as errors.
    if (wanted("pay")) Report("pay", RunPhase(urls, players, seconds, pay(false)));
    if (wanted("payonce")) Report("payonce", RunPhase(urls, players, seconds, pay(true)));
    if (health) {
        // The flag must be cleared before the join, or the prober would never end; only after the
        // join may its result be read.
        probing = false;
        prober.join();
        Report("health", healthResult);
    }
    return 0;
}
