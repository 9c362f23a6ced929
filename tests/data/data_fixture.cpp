#include "tests/data/data_fixture.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <thread>

#include "backend/embedded/embedded_transport.h"
#include "backend/service/service.h"
#include "backend/store/sqlite_connection.h"
#include "backend/store/store.h"
#include "game/data/data_controller.h"

namespace pk::game::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TempFolder::TempFolder() {
    std::random_device random;
    // The random number keeps test processes running at the same time out of each other's files.
    path_ = (fs::temp_directory_path() / ("pk-data-" + std::to_string(random()))).string();
    fs::create_directories(path_);
}

TempFolder::~TempFolder() {
    // With an error code, a failed removal leaves the folder behind instead of throwing from a
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

ServerProcess::ServerProcess(const std::string& databasePath, int port)
    : ServerProcess("sqlite:" + databasePath, databasePath + ".log", port) {}

ServerProcess::ServerProcess(const std::string& db, const std::string& logPath, int port)
    : pk::test::ServerProcess({.database = db,
                               .listen = "127.0.0.1:" + std::to_string(port),
                               .args = {"--content", backend::FindContentDir(), "--threads", "16"},
                               .logPath = logPath}) {}

void DataTest::SetUp() {
    if (onServer()) {
        server_ = std::make_unique<ServerProcess>(databasePath());
        ASSERT_TRUE(server_->running()) << "pixelkeep-server did not start";
    }
    Restart();
}

// Acts as a new run of the game: the server and the database file stay, the rest is rebuilt. The
// old engine goes first, because a controller added beside a living one destroys itself.
void DataTest::Restart() {
    data_ = nullptr;
    engine_.reset();
    engine_ = std::make_unique<Engine>();
    data_ = engine_->CreateObject("DataController")->AddComponent<DataController>();
    data_->backend = MakeClient();
}

// A held backend is released first, since closing the client could otherwise wait on it, and the
// server ends after the client that talks to it.
void DataTest::TearDown() {
    ReleaseBackend();
    engine_.reset();
    server_.reset();
}

std::string DataTest::databasePath() const {
    return folder_.Path(onServer() ? "server.sqlite" : "backend.sqlite");
}

std::unique_ptr<backend::Client> DataTest::MakeClient(const std::string& url) {
    if (!url.empty() || onServer()) {
        backend::HttpOptions options;
        options.url = url.empty() ? server_->url() : url;
        options.connectTimeout = std::chrono::seconds(2);
        options.timeout = std::chrono::seconds(20);
        return backend::Client::Http(options, engine_->mainThread);
    }
    return backend::MakeEmbeddedClient({databasePath(), backend::FindContentDir(), {}},
                                       engine_->mainThread);
}

// The limit is wall time, while each round moves the game 1/60 s and sleeps just 1 ms, so game
// timers can run much faster than the clock. The sleep gives the backend time to answer.
bool DataTest::StepUntil(const std::function<bool()>& done, std::chrono::milliseconds wall) {
    auto end = std::chrono::steady_clock::now() + wall;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine_->Step(1.0f / 60);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Does not sleep, so it suits game timers rather than waiting for answers. A part step is rounded
// up: 0.05 s at 0.02 s takes three steps.
void DataTest::StepFor(float seconds, float dt) {
    for (float t = 0; t < seconds; t += dt)
        engine_->Step(dt);
}

bool DataTest::SignIn(const std::string& customId) {
    customId_ = customId;
    bool answered = false, ok = false;
    backend::CallOwner owner;  // an answer after the wait must not reach these locals
    backend::LoginWithCustomIdRequest request;
    request.customId = customId;
    data_->backend->LoginWithCustomId(
        owner, request,
        [&](const backend::LoginAnswer& a) {
            data_->SetSignedIn(a);
            accountId_ = a.accountId;
            answered = ok = true;
        },
        [&](const backend::Error& e) {
            ADD_FAILURE() << "login: " << e.Report();
            answered = true;
        });
    if (!StepUntil([&] { return answered; })) ADD_FAILURE() << "login: no answer";
    return ok;
}

// The backend's own file, opened beside it: what is stored is what a later run would find.
std::map<std::string, backend::Json> DataTest::StoredObjects() {
    auto store = backend::OpenStore("sqlite:" + databasePath(), 1);
    std::map<std::string, backend::Json> objects;
    for (const auto& [name, text] : store->GetObjects(data_->entityId))
        objects[name] = backend::Json::parse(text);
    return objects;
}

int DataTest::StoredGold() {
    auto store = backend::OpenStore("sqlite:" + databasePath(), 1);
    for (const backend::Statistic& s : store->GetStatistics(accountId_))
        if (s.name == "Gold") return s.value;
    // Tells an account with no Gold statistic from one that has stored 0.
    return -1;
}

int64_t DataTest::StoredCrystals() {
    auto store = backend::OpenStore("sqlite:" + databasePath(), 1);
    auto balances = store->GetBalances(accountId_);
    auto it = balances.find("GD");
    return it == balances.end() ? 0 : it->second;
}

// Works on the database through a Service of its own, past the client, so the controller's crystal
// count is left for the test to set. A negative amount lowers the balance.
void DataTest::GrantCrystals(int64_t amount) {
    auto store = backend::OpenStore("sqlite:" + databasePath(), 1);
    backend::Service service(*store, backend::Settings{});
    service.GrantCurrency({accountId_, "GD", amount});
}

void DataTest::HoldBackend() {
    if (server_) {
        server_->Pause();
        return;
    }
    // The embedded backend has no process to pause, so a second connection keeps a transaction
    // open on its file until ReleaseBackend.
    holder_ = backend::OpenSqlite(databasePath(), std::make_shared<std::mutex>());
    holder_->Begin();
}

// TearDown calls this whether or not anything was held. The rollback leaves no change from the
// holding connection in the file.
void DataTest::ReleaseBackend() {
    if (server_) server_->Resume();
    if (holder_) {
        holder_->Rollback();
        holder_.reset();
    }
}

}  // namespace pk::game::test
