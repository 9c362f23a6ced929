#pragma once
// The data controller on a real engine stepped headless, signed in to a real backend: the
// embedded one over a SQLite file in a temporary folder, or a pixelkeep-server program on a
// loopback port over its own SQLite file. Both are seeded from the game's content the way the
// backend finds it. Other test folders may use this fixture for their own signed-in runs.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backend/client/client.h"
#include "backend/store/sql_connection.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/data/data_controller.h"
#include "tests/support/log_lines.h"
#include "tests/support/server_process.h"

namespace pk::game::test {

// A folder under the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// pixelkeep-server on 127.0.0.1 with the game's content, over a SQLite file (its log beside
// it) or any database URL.
class ServerProcess : public pk::test::ServerProcess {
  public:
    // port 0: any free port.
    explicit ServerProcess(const std::string& databasePath, int port = 0);
    ServerProcess(const std::string& databaseUrl, const std::string& logPath, int port = 0);
};

using pk::test::FreeLoopbackPort;

// "embedded" or "server": the two backends every case runs on.
class DataTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override;
    void TearDown() override;

    bool onServer() const { return GetParam() == "server"; }
    // A client of the backend under test (or of url when given), on the engine's queue.
    std::unique_ptr<backend::Client> MakeClient(const std::string& url = "");
    // A new run of the game: a fresh engine, data controller and client on the same backend.
    void Restart();
    // Signs data in as customId (creating the account); false (and a test failure) on error.
    bool SignIn(const std::string& customId);

    // Steps 1/60-second frames until done() holds; false after `wall` of real time.
    bool StepUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds wall = std::chrono::seconds(20));
    // Steps frames of dt for `seconds` of engine time.
    void StepFor(float seconds, float dt = 1.0f / 60);

    // What the backend holds for the signed-in player, read by a client of its own.
    std::map<std::string, backend::Json> StoredObjects();
    int StoredGold();                    // -1 when the player has no "Gold"
    int64_t StoredCrystals();            // balance of "GD"
    void GrantCrystals(int64_t amount);  // through the backend, as a store purchase would

    // Holds the backend so that calls reach it and stay unanswered: another writer holds the
    // embedded SQLite file; the server process is stopped. Release answers them.
    void HoldBackend();
    void ReleaseBackend();
    std::string databasePath() const;

    TempFolder folder_;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<Engine> engine_;
    DataController* data_ = nullptr;
    LogLines log_;
    std::string customId_;
    std::string accountId_;

  private:
    std::unique_ptr<backend::SqlConnection> holder_;
};

#define PK_DATA_SUITE(Suite)                                                           \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::Values("embedded", "server"), \
                             [](const auto& info) { return info.param; })

}  // namespace pk::game::test
