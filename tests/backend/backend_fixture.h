#pragma once
// Backend tests run against a real database (a SQLite file, or a private schema in the
// PostgreSQL server of PIXELKEEP_TEST_PG) behind a real HTTP server on a free loopback port.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "backend/api/json.h"
#include "backend/server/http_server.h"
#include "backend/service/dispatcher.h"
#include "backend/service/service.h"
#include "backend/store/sql_connection.h"
#include "backend/store/store.h"
#include "engine/platform/receipt_signing.h"

namespace pk::backend::test {

inline constexpr const char* kTitle = "pixelkeep";
inline constexpr const char* kGamesKey = "games-key-for-tests-0123456789";
inline constexpr const char* kOperatorKey = "operator-key-for-tests";

// A database for one test, removed afterwards. kind: "sqlite" or "postgresql".
class TestDatabase {
  public:
    explicit TestDatabase(const std::string& kind);
    ~TestDatabase();
    // Empty when the kind is not available (PostgreSQL without PIXELKEEP_TEST_PG).
    const std::string& url() const { return url_; }
    static std::string SkipReason(const std::string& kind);

  private:
    std::string kind_;
    std::string url_;
    std::string path_;    // SQLite file
    std::string schema_;  // PostgreSQL schema
};

// The test store's RSA key pair, made once per test program (key generation is slow).
const platform::RsaKeyPair& StoreKeys();

struct HttpReply {
    int status = 0;
    Json body;
};

// A real HTTP call; status 0 when no answer came.
HttpReply PostJson(int port, const std::string& path, const std::string& body,
                   const std::string& token = "", const std::string& operatorKey = "");

class BackendTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Settings of the service and its HTTP front; change before StartBackend() to test others.
    Settings settings_;
    ServerOptions serverOptions_;
    // Database failures reach the error log; a test that causes them on purpose sets this.
    bool databaseFailuresExpected_ = false;
    void StartBackend();
    void StopBackend();

    HttpReply Post(const std::string& path, const Json& body, const std::string& token = "");
    HttpReply PostRaw(const std::string& path, const std::string& body,
                      const std::string& token = "");
    HttpReply Operator(const std::string& path, const Json& body,
                       const std::string& key = kOperatorKey);
    // Logs in (creating the account) with a custom id; fails the test on error.
    LoginAnswer Login(const std::string& customId);
    int64_t Balance(const std::string& token, const std::string& currency = "GD");
    // Credits through the operator call.
    void Grant(const std::string& accountId, int64_t amount, const std::string& currency = "GD");
    void SetCatalog(const Json& items);
    // A statement on a connection of its own, past the service (to look at stored rows).
    SqlResult RawQuery(const std::string& sql);

    // What the server's clients hold now (all zero when it is stopped).
    HttpServer::Occupancy Occupied() const {
        return server_ ? server_->Occupied() : HttpServer::Occupancy{};
    }
    // The server's own metrics port (ServerOptions::metricsPort), -1 without one.
    int MetricsPort() const { return server_ ? server_->MetricsPort() : -1; }

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Store> store_;
    std::atomic<int64_t> clockShift_{0};   // seconds added to the real clock
    std::atomic<int64_t> frozenClock_{0};  // when set, the service's time, whatever the clock
    int port_ = 0;

  private:
    std::unique_ptr<Service> service_;
    std::unique_ptr<Dispatcher> dispatcher_;
    std::unique_ptr<HttpServer> server_;
    std::thread serverThread_;
};

// A plain TCP connection to a loopback port, for requests no HTTP library would send.
class RawConnection {
  public:
    // from: a loopback address to connect from ("127.0.0.2"), so that one test can be several
    // client addresses; receiveBufferBytes: a small socket buffer for a client that reads
    // slowly.
    explicit RawConnection(int port, const std::string& from = "", int receiveBufferBytes = 0);
    ~RawConnection();
    bool connected() const { return fd_ >= 0; }
    // False once the server has closed the connection.
    bool Send(const std::string& bytes);
    // What arrives until the server closes the connection or `seconds` pass.
    std::string ReadUntilClosed(double seconds);
    // Whether something has arrived (or the server has closed) within `seconds`; reads
    // nothing.
    bool Readable(double seconds);
    // Whether the server closed the connection within `seconds`.
    bool ClosedWithin(double seconds);

  private:
    int fd_ = -1;
    bool closed_ = false;
};

// {"code": n} of a failed reply, with its HTTP status checked to be an error.
::testing::AssertionResult IsError(const HttpReply& reply, ErrorCode code);

// Instantiates a suite for both databases.
#define PK_BACKEND_SUITE(Suite)                                                           \
    INSTANTIATE_TEST_SUITE_P(Databases, Suite, ::testing::Values("sqlite", "postgresql"), \
                             [](const auto& info) { return info.param; })

}  // namespace pk::backend::test
