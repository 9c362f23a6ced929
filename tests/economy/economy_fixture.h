#pragma once
// The economy's pieces in the real battle scene, stepped headless, against a real backend: the
// embedded one over a SQLite file in a temporary folder, or a pixelkeep-server process over
// HTTP on loopback with its own SQLite file. Both trust one test store key pair and give a new
// account kStartingCrystals crystals.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/client/client.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/receipt_signing.h"
#include "game/data/data_controller.h"
#include "tests/backend/backend_fixture.h"
#include "tests/playable/play_fixture.h"
#include "tests/support/server_process.h"

namespace pk::game::testing {

inline constexpr int64_t kStartingCrystals = 250;

// The test store's key pair, made once per program (key generation is slow).
const platform::RsaKeyPair& StoreKeys();

// A backend of one kind with a database of its own: "embedded" (SQLite in a temporary folder),
// "server" (a pixelkeep-server on such a file) or "server_postgresql" (a pixelkeep-server on a
// schema of its own in the PostgreSQL server of PIXELKEEP_TEST_PG).
class TestBackend {
  public:
    explicit TestBackend(const std::string& kind);
    ~TestBackend();
    bool ok() const { return ok_; }
    // Why there is no backend of this kind here ("" when it needs nothing missing).
    static std::string SkipReason(const std::string& kind);
    bool isServer() const { return kind_ != "embedded"; }
    // Server only: where it listens.
    int port() const { return url_.empty() ? 0 : std::stoi(url_.substr(url_.rfind(':') + 1)); }
    const std::string& kind() const { return kind_; }
    std::unique_ptr<backend::Client> MakeClient(MainThreadQueue& queue) const;
    // Server only: stops the process (calls fail with ConnectionFailed) and starts it again on
    // the same database and port, so clients made before reach it again.
    void StopServer();
    void StartServer();
    // A number read straight from the backend's database (-1 when there is no row).
    int64_t QueryInt(const std::string& sql) const;
    std::string DatabaseUrl() const;

  private:
    std::string kind_;
    std::unique_ptr<backend::test::TestDatabase> postgres_;
    std::string folder_;
    std::string url_;
    std::unique_ptr<pk::test::ServerProcess> server_;
    bool ok_ = false;
};

// A new account's battle reward budget is empty; Full gives it an hour of play first.
enum class RewardBudget { Full, Empty };

// The battle scene with the run's data controller signed in to a fresh account.
class EconomyRun {
  public:
    explicit EconomyRun(TestBackend& backend, const std::string& customId = "",
                        RewardBudget budget = RewardBudget::Full);
    ~EconomyRun();

    Engine& engine() { return *engine_; }
    DataController& data() { return *DataController::Instance; }
    LogLines& log() { return log_; }

    void Frames(int count);
    // Steps frames until done() holds, for at most `seconds` of wall time.
    bool StepUntil(const std::function<bool()>& done, double seconds = 15);
    // Steps frames for this much of the engine's time, each after the backend has answered
    // every call made so far (a stepped clock: no waiting on the wall clock).
    void StepFor(double seconds);
    // Waits for a backend call made with the data controller's client to answer.
    // call(owner, onResult, onError) starts it; an answer after the wait is dropped.
    template <class Answer, class Call>
    bool Await(Call call, Answer& out, backend::Error* error = nullptr);

    // From now on the run reaches its server through url (a relay in front of it), signed in
    // again as the same player, with this many calls under way at once; false on a failed
    // login.
    bool ReachServerThrough(const std::string& url, int calls = 1);

    // The backend's own figures for this account.
    int64_t Crystals();
    int GoldStatistic();
    backend::Json StoredObject(const std::string& name);

  private:
    LogLines log_;
    std::unique_ptr<Engine> engine_;
    std::string account_;
};

template <class Answer, class Call>
bool EconomyRun::Await(Call call, Answer& out, backend::Error* error) {
    bool done = false, ok = false;
    backend::ResultHandler<Answer> onResult = [&](const Answer& a) {
        out = a;
        done = ok = true;
    };
    backend::ErrorHandler onError = [&](const backend::Error& e) {
        if (error) *error = e;
        done = true;
    };
    backend::CallOwner owner;
    call(owner, onResult, onError);
    StepUntil([&] { return done; });
    return ok;
}

// A suite run against each backend kind; SetUp skips a kind that cannot run here.
class EconomyTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override;
    TestBackend& backend() { return *backend_; }

  private:
    std::unique_ptr<TestBackend> backend_;
};

#define PK_ECONOMY_SUITE(Suite)                                                            \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                              \
                             ::testing::Values("embedded", "server", "server_postgresql"), \
                             [](const auto& info) { return std::string(info.param); })

}  // namespace pk::game::testing
