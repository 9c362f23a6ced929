// The game's client: HTTP to a server and the embedded backend, results on the main thread.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "backend/client/client.h"
#include "backend/embedded/embedded_transport.h"
#include "backend/store/random_id.h"
#include "tests/backend/backend_fixture.h"

namespace pk::backend::test {
namespace {

using namespace std::chrono_literals;

// Drains the queue as the main loop would until `done` holds or the time is up.
template <class Done>
bool DrainUntil(MainThreadQueue& queue, Done done, std::chrono::seconds limit = 20s) {
    // Handlers run inside Drain on this thread, so `done` can read plain variables they set,
    // without a lock. It is tested before the clock, so a condition met in the last pass still
    // counts, and one that already holds drains nothing.
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        queue.Drain();
        // Gives the client's own threads time to work instead of spinning.
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// One call, waited for on "the main thread" (this test's thread).
template <class Answer>
struct Outcome {
    // Both stay empty until a handler runs, and after a time-out, so tests check the one they
    // expect before reading it.
    std::optional<Answer> answer;
    std::optional<Error> error;
    // Where the handler ran. Await fills it in; AwaitLogin leaves it at the default, which matches
    // no running thread.
    std::thread::id thread;
    bool Done() const { return answer || error; }
};

template <class Answer, class Request>
Outcome<Answer> Await(MainThreadQueue& queue, Client& client,
                      void (Client::*call)(Owner, const Request&, ResultHandler<Answer>,
                                           ErrorHandler),
                      const Request& request) {
    Outcome<Answer> out;
    CallOwner owner;  // an answer after the wait must not reach `out`
    (client.*call)(
        owner, request,
        [&](const Answer& a) {
            out.answer = a;
            out.thread = std::this_thread::get_id();
        },
        [&](const Error& e) {
            out.error = e;
            out.thread = std::this_thread::get_id();
        });
    EXPECT_TRUE(DrainUntil(queue, [&] { return out.Done(); })) << "no answer in time";
    return out;
}

Outcome<LoginAnswer> AwaitLogin(MainThreadQueue& queue, Client& client, const std::string& id) {
    Outcome<LoginAnswer> out;
    LoginWithCustomIdRequest request;
    request.customId = id;
    CallOwner owner;
    client.LoginWithCustomId(
        owner, request, [&](const LoginAnswer& a) { out.answer = a; },
        [&](const Error& e) { out.error = e; });
    EXPECT_TRUE(DrainUntil(queue, [&] { return out.Done(); }));
    return out;
}

// The game's first minutes: log in, read the tables, save and load the player's objects, name
// the account, pay crystals.
void PlayerSession(MainThreadQueue& queue, Client& client, const std::string& customId,
                   bool expectTables) {
    auto login = AwaitLogin(queue, client, customId);
    ASSERT_TRUE(login.answer) << login.error->Report();
    EXPECT_TRUE(client.LoggedIn());
    const LoginAnswer& me = *login.answer;

    auto tables = Await(queue, client, &Client::GetTitleData, GetTitleDataRequest{});
    ASSERT_TRUE(tables.answer);
    EXPECT_EQ(tables.thread, std::this_thread::get_id()) << "handlers run on the main thread";
    // The embedded run is given the fixture content folder, so the table must be there. The run
    // over HTTP is given none and just needs an answer.
    if (expectTables) {
        EXPECT_TRUE(tables.answer->data.count("unit stat"));
    }

    // "6" stands before "1" on purpose. The text comparison after loading then also proves that
    // key order survives the trip through the database; a store that sorted keys would give "1"
    // first.
    SetObjectsRequest save{me.entity,
                           {{"PlayerData", Json::parse(R"({"6":[0,1,0],"1":[0,1,0]})")},
                            {"StageProgress", {{"Key", "0"}, {"Value", "0"}}}}};
    ASSERT_TRUE(Await(queue, client, &Client::SetObjects, save).answer);
    auto load = Await(queue, client, &Client::GetObjects, GetObjectsRequest{me.entity});
    ASSERT_TRUE(load.answer);
    EXPECT_EQ(load.answer->objects.at("PlayerData").dump(), R"({"6":[0,1,0],"1":[0,1,0]})");

    // Both callers start new accounts with 10 GD, so a price of 100 must be refused, with code,
    // name and message all filled in.
    auto pay = Await(queue, client, &Client::SubtractCurrency, SubtractCurrencyRequest{"GD", 100});
    ASSERT_TRUE(pay.error) << "the player has no 100 crystals";
    EXPECT_EQ(pay.error->code, ErrorCode::InsufficientFunds);
    EXPECT_EQ(pay.error->name, "InsufficientFunds");
    EXPECT_FALSE(pay.error->message.empty());
}

TEST(EmbeddedClient, RunsTheBackendInProcessOverASqliteFile) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("pk-embedded-" + RandomHex(6));
    EmbeddedOptions options;
    options.databasePath = (dir / "data" / "backend.sqlite").string();
    options.contentDir = PK_FIXTURE_DIR;
    options.settings.startingBalances = {{"GD", 10}};
    MainThreadQueue queue;
    std::string accountId;
    {
        auto client = MakeEmbeddedClient(options, queue);
        PlayerSession(queue, *client, "1234", true);
        auto login = AwaitLogin(queue, *client, "1234");
        ASSERT_TRUE(login.answer);
        accountId = login.answer->accountId;

        // A taken name reaches the handler as 1058 with its name and message.
        auto other = AwaitLogin(queue, *client, "5678");
        ASSERT_TRUE(other.answer);
        ASSERT_TRUE(
            Await(queue, *client, &Client::UpdateDisplayName, UpdateDisplayNameRequest{"Keeper"})
                .answer);
        AwaitLogin(queue, *client, "1234");
        auto taken =
            Await(queue, *client, &Client::UpdateDisplayName, UpdateDisplayNameRequest{"keeper"});
        ASSERT_TRUE(taken.error);
        EXPECT_EQ(static_cast<int>(taken.error->code), 1058);
        EXPECT_EQ(taken.error->name, "NameNotAvailable");
    }
    // The file keeps everything for the next run.
    {
        auto client = MakeEmbeddedClient(options, queue);
        auto login = AwaitLogin(queue, *client, "1234");
        ASSERT_TRUE(login.answer);
        EXPECT_EQ(login.answer->accountId, accountId);
        EXPECT_FALSE(login.answer->newlyCreated);
        auto load =
            Await(queue, *client, &Client::GetObjects, GetObjectsRequest{login.answer->entity});
        ASSERT_TRUE(load.answer);
        EXPECT_EQ(load.answer->objects.size(), 2u);
    }
    fs::remove_all(dir);
}

TEST(EmbeddedClient, ARequestIdChargesOnceAndSurvivesTheNextRun) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("pk-embedded-" + RandomHex(6));
    EmbeddedOptions options{(dir / "b.sqlite").string(), PK_FIXTURE_DIR, Settings{}};
    options.settings.startingBalances = {{"GD", 300}};
    const SubtractCurrencyRequest purchase{"GD", 140, "embedded-retry-000000001"};
    MainThreadQueue queue;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        auto client = MakeEmbeddedClient(options, queue);
        ASSERT_TRUE(AwaitLogin(queue, *client, "buyer").answer);
        for (int retry = 0; retry < 2; ++retry) {
            auto paid = Await(queue, *client, &Client::SubtractCurrency, purchase);
            ASSERT_TRUE(paid.answer) << paid.error->Report();
            EXPECT_EQ(paid.answer->balance, 160);
        }
    }
    {
        auto client = MakeEmbeddedClient(options, queue);
        ASSERT_TRUE(AwaitLogin(queue, *client, "buyer").answer);
        auto inventory = Await(queue, *client, &Client::GetInventory, GetInventoryRequest{});
        ASSERT_TRUE(inventory.answer);
        EXPECT_EQ(inventory.answer->currencies.at("GD"), 160);
        // Without an id every call is a purchase of its own, as before.
        auto plain =
            Await(queue, *client, &Client::SubtractCurrency, SubtractCurrencyRequest{"GD", 140});
        ASSERT_TRUE(plain.answer);
        EXPECT_EQ(plain.answer->balance, 20);
    }
    fs::remove_all(dir);
}

TEST(EmbeddedClient, ResultsWaitForTheMainThread) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("pk-embedded-" + RandomHex(6));
    MainThreadQueue queue;
    auto client =
        MakeEmbeddedClient({(dir / "b.sqlite").string(), PK_FIXTURE_DIR, Settings{}}, queue);
    bool called = false;
    CallOwner calls;
    LoginWithCustomIdRequest request;
    request.customId = "patient";
    client->LoginWithCustomId(
        calls, request,
        [&](const LoginAnswer& answer) {
            called = true;
            // A handler may start the next call.
            client->GetInventory(
                calls, {}, [&](const GetInventoryAnswer&) { called = false; }, nullptr);
            EXPECT_FALSE(answer.accountId.empty());
        },
        nullptr);
    ASSERT_TRUE(client->WaitForAnswers(10s)) << "the login's answer was never queued";
    EXPECT_FALSE(called) << "nothing runs before the main loop drains the queue";
    EXPECT_TRUE(DrainUntil(queue, [&] { return called; }));
    EXPECT_TRUE(DrainUntil(queue, [&] { return !called; })) << "the nested call answered";
    client.reset();
    fs::remove_all(dir);
}

TEST(EmbeddedClient, AnAnswerRunsOnlyWhileItsOwnerLives) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("pk-embedded-" + RandomHex(6));
    MainThreadQueue queue;
    auto client =
        MakeEmbeddedClient({(dir / "b.sqlite").string(), PK_FIXTURE_DIR, Settings{}}, queue);
    ASSERT_TRUE(AwaitLogin(queue, *client, "owned").answer);
    // Every way an owner can go between the answer's arrival and the drain that would run it.
    CallOwner ended, live;
    auto gone = std::make_unique<CallOwner>();
    auto object = std::make_unique<Object>();  // a component is one
    int dropped = 0, answered = 0;
    auto drop = [&](const GetInventoryAnswer&) { ++dropped; };
    client->GetInventory(ended, {}, drop, nullptr);
    client->SubtractCurrency(ended, {"GD", 1'000'000}, nullptr, [&](const Error&) { ++dropped; });
    client->GetInventory(*gone, {}, drop, nullptr);
    client->GetInventory(*object, {}, drop, nullptr);
    client->GetInventory(
        live, {}, [&](const GetInventoryAnswer&) { ++answered; }, nullptr);
    ASSERT_TRUE(client->WaitForAnswers(10s));
    ended.End();
    gone.reset();
    object.reset();
    // An owner that ended takes calls again; only those made before its end are dropped.
    client->GetInventory(
        ended, {}, [&](const GetInventoryAnswer&) { ++answered; }, nullptr);
    ASSERT_TRUE(client->WaitForAnswers(10s));
    queue.Drain();
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(answered, 2);
    client.reset();
    fs::remove_all(dir);
}

TEST(EmbeddedClient, WaitForAnswersHoldsUntilEveryCallIsAnswered) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("pk-embedded-" + RandomHex(6));
    MainThreadQueue queue;
    auto client =
        MakeEmbeddedClient({(dir / "b.sqlite").string(), PK_FIXTURE_DIR, Settings{}}, queue);
    EXPECT_TRUE(client->WaitForAnswers(0ms)) << "nothing asked, nothing to wait for";
    int answers = 0;
    CallOwner calls;
    LoginWithCustomIdRequest request;
    request.customId = "waiting";
    client->LoginWithCustomId(
        calls, request, [&](const LoginAnswer&) { ++answers; }, nullptr);
    ASSERT_TRUE(client->WaitForAnswers(10s));
    // The answer is queued, not run: the next drain runs it, and nothing more is needed.
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(queue.Drain(), 1);
    EXPECT_EQ(answers, 1);
    // Calls after the login, failed ones included, are counted alike.
    for (int i = 0; i < 5; ++i)
        client->GetInventory(
            calls, {}, [&](const GetInventoryAnswer&) { ++answers; }, nullptr);
    client->SubtractCurrency(calls, {"GD", 1'000'000}, nullptr, [&](const Error&) { ++answers; });
    ASSERT_TRUE(client->WaitForAnswers(10s));
    EXPECT_EQ(queue.Drain(), 6);
    EXPECT_EQ(answers, 7);
    client.reset();
    fs::remove_all(dir);
}

TEST(EmbeddedClient, DestroyedWithCallsStillQueuedEachGetsOneHandler) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("pk-embedded-" + RandomHex(6));
    MainThreadQueue queue;
    auto client =
        MakeEmbeddedClient({(dir / "b.sqlite").string(), PK_FIXTURE_DIR, Settings{}}, queue);
    auto login = AwaitLogin(queue, *client, "leaving");
    ASSERT_TRUE(login.answer);
    constexpr int kCalls = 200;
    std::vector<int> handled(kCalls, 0);
    int answered = 0, failed = 0;
    CallOwner calls;
    for (int i = 0; i < kCalls; ++i) {
        SetObjectsRequest save{login.answer->entity, {{"Progress", Json{{"n", i}}}}};
        client->SetObjects(
            calls, save,
            [&, i](const SetObjectsAnswer&) {
                ++handled[i];
                ++answered;
            },
            [&, i](const Error&) {
                ++handled[i];
                ++failed;
            });
    }
    client.reset();  // most calls are still waiting for the backend's one worker
    EXPECT_TRUE(DrainUntil(
        queue, [&] { return answered + failed == kCalls; }, 30s));
    queue.Drain();
    for (int i = 0; i < kCalls; ++i)
        EXPECT_EQ(handled[i], 1) << "call " << i;
    EXPECT_GT(failed, 0) << "calls not yet started fail";
    // What was answered is stored: a new client sees the last acknowledged write or a later one.
    auto again =
        MakeEmbeddedClient({(dir / "b.sqlite").string(), PK_FIXTURE_DIR, Settings{}}, queue);
    auto relogin = AwaitLogin(queue, *again, "leaving");
    ASSERT_TRUE(relogin.answer);
    auto objects =
        Await(queue, *again, &Client::GetObjects, GetObjectsRequest{relogin.answer->entity});
    ASSERT_TRUE(objects.answer);
    if (answered > 0) {
        EXPECT_GE(objects.answer->objects.at("Progress")["n"].get<int>(), answered - 1);
    }
    again.reset();
    fs::remove_all(dir);
}

TEST(EmbeddedClient, AnUnusableDatabaseFailsEveryCallWithAReason) {
    MainThreadQueue queue;
    // A folder where the database file should be.
    auto dir = std::filesystem::temp_directory_path() / ("pk-embedded-" + RandomHex(6));
    std::filesystem::create_directories(dir / "backend.sqlite");
    auto client =
        MakeEmbeddedClient({(dir / "backend.sqlite").string(), PK_FIXTURE_DIR, Settings{}}, queue);
    auto login = AwaitLogin(queue, *client, "x");
    ASSERT_TRUE(login.error);
    EXPECT_EQ(login.error->code, ErrorCode::LocalDataUnavailable);
    EXPECT_NE(login.error->message.find("cannot be opened: " + (dir / "backend.sqlite").string()),
              std::string::npos)
        << login.error->message;
    client.reset();
    std::filesystem::remove_all(dir);
}

// Without threads (the browser) the backend runs on the main thread, from the frame loop's
// drain, for about its budget a frame; the rest waits for the next frame.
TEST(EmbeddedClient, OnTheMainThreadTheBackendRunsFromTheFrameLoopWithinItsBudget) {
    namespace fs = std::filesystem;
    struct Case {
        std::chrono::microseconds budget;
        int drainsForTwentySaves;  // after the login
    } cases[] = {
        {0us, 21},  // one call a frame; each answer in the frame after its call
        {10s, 2},   // every call in one frame, every answer in the next
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("budget " + std::to_string(c.budget.count()) + " us");
        fs::path dir = fs::temp_directory_path() / ("pk-embedded-" + RandomHex(6));
        MainThreadQueue queue;
        EmbeddedOptions options{(dir / "b.sqlite").string(), PK_FIXTURE_DIR, Settings{}};
        options.mainThreadBudget = c.budget;
        std::set<std::thread::id> backendThreads;
        options.clock = [&] {
            backendThreads.insert(std::this_thread::get_id());
            return int64_t(std::time(nullptr));
        };
        auto client = MakeEmbeddedClient(options, queue);
        std::optional<LoginAnswer> me;
        CallOwner calls;
        LoginWithCustomIdRequest login;
        login.customId = "single";
        client->LoginWithCustomId(
            calls, login, [&](const LoginAnswer& a) { me = a; }, nullptr);
        std::this_thread::sleep_for(100ms);
        EXPECT_TRUE(backendThreads.empty()) << "nothing runs between frames";
        queue.Drain();
        EXPECT_FALSE(me) << "an answer waits for the next frame";
        queue.Drain();
        ASSERT_TRUE(me);

        int answered = 0;
        for (int i = 0; i < 20; ++i)
            client->SetObjects(
                calls, {me->entity, {{"Progress", Json{{"n", i}}}}},
                [&](const SetObjectsAnswer&) { ++answered; }, nullptr);
        int drains = 0;
        while (answered < 20 && drains < 100) {
            queue.Drain();
            ++drains;
        }
        EXPECT_EQ(drains, c.drainsForTwentySaves);
        EXPECT_EQ(backendThreads, std::set<std::thread::id>{std::this_thread::get_id()});
        client.reset();
        fs::remove_all(dir);
    }
}

// An answer is handed to the game only once the data folder has kept what its call wrote (a
// browser's copy to its persistent storage); a copy that fails makes it a failure whose outcome
// is unknown. Alike with the backend on its worker and on the main thread.
TEST(EmbeddedClient, AnAnswerWaitsUntilTheDataFolderKeepsIt) {
    namespace fs = std::filesystem;
    for (bool mainThread : {false, true}) {
        SCOPED_TRACE(mainThread ? "on the main thread" : "on a worker");
        fs::path dir = fs::temp_directory_path() / ("pk-embedded-" + RandomHex(6));
        MainThreadQueue queue;
        EmbeddedOptions options{(dir / "b.sqlite").string(), PK_FIXTURE_DIR, Settings{}};
        if (mainThread) options.mainThreadBudget = 4ms;
        std::vector<std::function<void(bool)>> keeping;
        std::set<std::thread::id> askedOn;
        options.keep = [&](std::function<void(bool)> kept) {
            askedOn.insert(std::this_thread::get_id());
            keeping.push_back(std::move(kept));
        };
        auto client = MakeEmbeddedClient(options, queue);
        // Keeps every copy asked for so far, as the storage would when its copy ends.
        auto keepAll = [&](bool ok) {
            auto now = std::move(keeping);
            keeping.clear();
            for (auto& kept : now)
                kept(ok);
        };

        std::optional<LoginAnswer> me;
        CallOwner calls;
        LoginWithCustomIdRequest login;
        login.customId = "kept";
        client->LoginWithCustomId(
            calls, login, [&](const LoginAnswer& a) { me = a; }, nullptr);
        ASSERT_TRUE(DrainUntil(queue, [&] { return !keeping.empty(); }));
        for (int i = 0; i < 5; ++i)
            queue.Drain();
        EXPECT_FALSE(me) << "not handed on before it is kept";
        keepAll(true);
        ASSERT_TRUE(DrainUntil(queue, [&] { return me.has_value(); }));

        // A failed copy: the save's answer becomes a failure that may have been done all the same.
        std::optional<Error> failure;
        bool saved = false;
        client->SetObjects(
            calls, {me->entity, {{"Progress", Json{{"n", 1}}}}},
            [&](const SetObjectsAnswer&) { saved = true; }, [&](const Error& e) { failure = e; });
        ASSERT_TRUE(DrainUntil(queue, [&] { return !keeping.empty(); }));
        keepAll(false);
        ASSERT_TRUE(DrainUntil(queue, [&] { return failure.has_value(); }));
        EXPECT_FALSE(saved);
        EXPECT_EQ(failure->code, ErrorCode::ServiceUnavailable);
        EXPECT_TRUE(OutcomeUnknown(failure->code));
        EXPECT_EQ(askedOn, std::set<std::thread::id>{std::this_thread::get_id()})
            << "the storage is asked on the main thread";

        // Closed while an answer waits to be kept: it fails, once.
        int handled = 0;
        client->GetInventory(
            calls, {}, [&](const GetInventoryAnswer&) { ++handled; },
            [&](const Error&) { ++handled; });
        ASSERT_TRUE(DrainUntil(queue, [&] { return !keeping.empty(); }));
        client.reset();
        keepAll(true);  // after the client: answers nobody
        queue.Drain();
        EXPECT_EQ(handled, 1);
        fs::remove_all(dir);
    }
}

// Adds nothing to the fixture but a suite name of its own, so the test below runs once on each
// database.
class HttpClientTest : public BackendTest {};
PK_BACKEND_SUITE(HttpClientTest);

TEST_P(HttpClientTest, TalksToTheServer) {
    MainThreadQueue queue;
    // SetUp has already started a backend with 50 GD as the starting balance. The restart builds a
    // new service with 10, which PlayerSession's refused payment is written for. port_ is read
    // after it because the new server may get another port.
    settings_.startingBalances = {{"GD", 10}};
    StartBackend();
    HttpOptions options;
    options.url = "http://127.0.0.1:" + std::to_string(port_);
    auto client = Client::Http(options, queue);
    PlayerSession(queue, *client, "http-player", false);
}

TEST(HttpClient, AServerThatDoesNotAnswerFailsAfterTheTimeOut) {
    // A socket that accepts connections (the kernel does) but never answers.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 16), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);

    MainThreadQueue queue;
    HttpOptions options;
    options.url = "http://127.0.0.1:" + std::to_string(port);
    options.timeout = std::chrono::seconds(1);
    auto client = Client::Http(options, queue);
    auto started = std::chrono::steady_clock::now();
    auto login = AwaitLogin(queue, *client, "lost");
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(login.error);
    EXPECT_EQ(login.error->code, ErrorCode::ConnectionFailed);
    EXPECT_NE(login.error->message.find(options.url), std::string::npos) << login.error->message;
    EXPECT_LT(took, 10s);
    EXPECT_FALSE(client->LoggedIn());
    close(listener);

    // Nobody listening at all: refused at once.
    auto refused = AwaitLogin(queue, *client, "lost");
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, ErrorCode::ConnectionFailed);
}

}  // namespace
}  // namespace pk::backend::test
