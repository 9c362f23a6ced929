#include "tests/economy/economy_fixture.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "backend/embedded/embedded_transport.h"
#include "backend/service/settings.h"
#include "backend/store/postgres_connection.h"
#include "backend/store/sqlite_connection.h"
#include "common/secure_random.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/data/iap_manager.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/run_data.h"
#include "game/shell/floating_text.h"
#include "tests/support/reward_budget.h"
#include "tests/support/server_process.h"

namespace pk::game::testing {

const platform::RsaKeyPair& StoreKeys() {
    // Made on the first call and then shared, so the embedded settings and the server's
    // environment carry the same public key.
    static const platform::RsaKeyPair keys = platform::GenerateRsaKeyPair();
    return keys;
}

// --- Backend

std::string TestBackend::SkipReason(const std::string& kind) {
    return kind == "server_postgresql" ? backend::test::TestDatabase::SkipReason("postgresql") : "";
}

// ok_ stays false until a backend is usable: the embedded kind needs only its folder, a server
// kind has to be running.
TestBackend::TestBackend(const std::string& kind) : kind_(kind) {
    folder_ =
        (std::filesystem::temp_directory_path() / ("pk-economy-" + SecureRandomHex(6))).string();
    std::filesystem::create_directories(folder_);
    if (kind_ == "server_postgresql") {
        postgres_ = std::make_unique<backend::test::TestDatabase>("postgresql");
        // No database could be had: ok_ is still false, and SetUp's assertion stops the test.
        if (postgres_->url().empty()) return;
    }
    if (isServer())
        StartServer();
    else
        ok_ = true;
}

// The embedded file name here must match the one MakeClient opens, or QueryInt would read a
// different database.
std::string TestBackend::DatabaseUrl() const {
    if (postgres_) return postgres_->url();
    return "sqlite:" + folder_ + (isServer() ? "/server.sqlite" : "/backend.sqlite");
}

TestBackend::~TestBackend() {
    // The server goes first because its database file and log may lie in the folder removed next.
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    StopServer();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::unique_ptr<backend::Client> TestBackend::MakeClient(MainThreadQueue& queue) const {
    if (isServer()) {
        backend::HttpOptions options;
        options.url = url_;
        options.connectTimeout = std::chrono::seconds(2);
        options.timeout = std::chrono::seconds(5);
        return backend::Client::Http(options, queue);
    }
    backend::Settings settings;
    settings.storePublicKey = StoreKeys().publicKeyBase64;
    settings.startingBalances = {{"GD", kStartingCrystals}};
    return backend::MakeEmbeddedClient(
        {folder_ + "/backend.sqlite", backend::FindContentDir(), settings}, queue);
}

void TestBackend::StartServer() {
    server_ = std::make_unique<pk::test::ServerProcess>(pk::test::ServerLaunch{
        .database = DatabaseUrl(),
        // Started again, it comes back where its clients look for it.
        .listen = url_.empty() ? "127.0.0.1:0" : url_.substr(std::string("http://").size()),
        .env = {"PIXELKEEP_STORE_PUBLIC_KEY=" + StoreKeys().publicKeyBase64,
                "PIXELKEEP_STARTING_BALANCES=GD=" + std::to_string(kStartingCrystals)},
        .args = {"--content", backend::FindContentDir(), "--quiet"},
        .logPath = folder_ + "/server.log"});
    ok_ = server_->running();
    if (ok_) url_ = server_->url();
}

void TestBackend::StopServer() {
    // Nothing to do when already stopped, so the destructor may follow a test's own StopServer.
    // url_ is kept for the restart.
    if (!server_) return;
    server_->Signal(SIGTERM);
    server_->Wait(std::chrono::seconds(10));
    server_.reset();
}

// Opens a connection of its own, past the client and the server. substr(7) cuts off "sqlite:",
// leaving the file path.
int64_t TestBackend::QueryInt(const std::string& sql) const {
    std::string url = DatabaseUrl();
    std::unique_ptr<backend::SqlConnection> db =
        postgres_ ? backend::OpenPostgres(url)
                  : backend::OpenSqlite(url.substr(7), std::make_shared<std::mutex>());
    backend::SqlResult result = db->Exec(sql);
    return result.Empty() ? -1 : result.Int(0, 0);
}

void EconomyTest::SetUp() {
    std::string skip = TestBackend::SkipReason(GetParam());
    // GTEST_SKIP returns from SetUp here, so backend_ stays null and the test body does not run.
    if (!skip.empty()) GTEST_SKIP() << skip;
    backend_ = std::make_unique<TestBackend>(GetParam());
    ASSERT_TRUE(backend_->ok()) << "no " << GetParam() << " backend";
}

// --- Run

namespace {

// Stands in for the lobby where a test needs one: a canvas tagged "Canvas" with the floating
// messages' parent.
void BuildStandInLobby(Engine& e) {
    e.CreateObject("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvas = CreateCanvas(e, "Canvas");
    canvas->tag = "Canvas";
    GameObject* floating = CreateUIObject(e, FloatingText::kParentName, canvas);
    floating->GetComponent<RectTransform>()->StretchToParent();
}

}  // namespace

EconomyRun::EconomyRun(TestBackend& backend, const std::string& customId, RewardBudget budget) {
    log::SetStderr(false);
    engine_ = std::make_unique<Engine>(EngineConfig{11, ""});
    LaunchOptions launch;
    launch.scene = "InGame";
    DataController* data = MakeDataControllerObject(*engine_, {});
    data->backend = backend.MakeClient(engine_->mainThread);
    // The balance tables come from the backend under test.
    auto tables = StartLaunchData(*data, launch);
    EXPECT_TRUE(StepUntil([&] { return tables->ready; })) << "no balance tables in time";
    EXPECT_EQ(tables->error, "");
    RegisterGameScenes(*engine_, launch);
    if (!engine_->scenes.IsRegistered("Lobby"))
        engine_->scenes.Register("Lobby", BuildStandInLobby);
    EXPECT_TRUE(engine_->scenes.LoadScene("InGame"));
    Frames(1);

    backend::LoginWithCustomIdRequest login;
    login.customId = customId.empty() ? "economy-" + SecureRandomHex(8) : customId;
    account_ = login.customId;
    backend::LoginAnswer answer;
    auto call = [&](auto& owner, auto ok, auto fail) {
        data->backend->LoginWithCustomId(owner, login, ok, fail);
    };
    backend::Error failure;
    EXPECT_TRUE(Await(call, answer, &failure)) << failure.Report();
    data->SetSignedIn(answer);
    if (budget == RewardBudget::Full)
        pk::test::AgeAccount(backend.DatabaseUrl(), answer.accountId, 3600);
}

EconomyRun::~EconomyRun() {
    // The client goes before the engine whose queue it posts to.
    if (DataController* data = DataController::Instance.get()) data->backend.reset();
    engine_.reset();
}

void EconomyRun::Frames(int count) {
    for (int i = 0; i < count; ++i)
        engine_->Step(1.0f / 60);
}

// The limit is wall time, but each step advances the game by 1/60 s, so game timers can run out
// much sooner: 5 s of game time is 300 steps, with at least 60 ms of sleep between them. A
// condition that already holds costs no frame.
bool EconomyRun::StepUntil(const std::function<bool()>& done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine_->Step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void EconomyRun::StepFor(double seconds) {
    double until = engine_->time.unscaledTime + seconds;
    while (engine_->time.unscaledTime < until) {
        // Every call sent so far has its answer before the next frame: what the game does in
        // this time is done, however slowly the machine runs.
        if (DataController* data = DataController::Instance.get(); data && data->backend)
            data->backend->WaitForAnswers(std::chrono::seconds(20));
        engine_->Step(1.0f / 60);
    }
}

bool EconomyRun::ReachServerThrough(const std::string& url, int calls) {
    data().backend = backend::Client::Http(
        {url, std::chrono::seconds(2), std::chrono::seconds(5), calls}, engine_->mainThread);
    backend::LoginWithCustomIdRequest login;
    login.customId = account_;
    backend::LoginAnswer answer;
    return Await([&](auto& owner, auto ok,
                     auto fail) { data().backend->LoginWithCustomId(owner, login, ok, fail); },
                 answer);
}

int64_t EconomyRun::Crystals() {
    backend::GetInventoryAnswer answer;
    auto call = [&](auto& owner, auto ok, auto fail) {
        data().backend->GetInventory(owner, {}, ok, fail);
    };
    EXPECT_TRUE(Await(call, answer));
    auto it = answer.currencies.find("GD");
    return it == answer.currencies.end() ? -1 : it->second;
}

int EconomyRun::GoldStatistic() {
    backend::GetStatisticsAnswer answer;
    auto call = [&](auto& owner, auto ok, auto fail) {
        data().backend->GetStatistics(owner, {{"Gold"}}, ok, fail);
    };
    EXPECT_TRUE(Await(call, answer));
    return answer.statistics.empty() ? -1 : answer.statistics[0].value;
}

backend::Json EconomyRun::StoredObject(const std::string& name) {
    backend::GetObjectsAnswer answer;
    auto call = [&](auto& owner, auto ok, auto fail) {
        data().backend->GetObjects(owner, {{data().entityId, data().entityType}}, ok, fail);
    };
    EXPECT_TRUE(Await(call, answer));
    auto it = answer.objects.find(name);
    return it == answer.objects.end() ? backend::Json() : it->second;
}

}  // namespace pk::game::testing
