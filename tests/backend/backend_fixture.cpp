#include "tests/backend/backend_fixture.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "backend/api/operations.h"
#include "backend/store/postgres_connection.h"
#include "backend/store/random_id.h"
#include "backend/store/sqlite_connection.h"

namespace pk::backend::test {

std::string TestDatabase::SkipReason(const std::string& kind) {
    if (kind == "postgresql" && !std::getenv("PIXELKEEP_TEST_PG")) {
        return "PIXELKEEP_TEST_PG is not set; scripts/test starts a PostgreSQL server and sets "
               "it (source scripts/postgres.sh; pg_start)";
    }
    return "";
}

TestDatabase::TestDatabase(const std::string& kind) : kind_(kind) {
    if (kind == "sqlite") {
        path_ =
            (std::filesystem::temp_directory_path() / ("pk-test-" + RandomHex(8) + ".db")).string();
        url_ = "sqlite:" + path_;
        return;
    }
    const char* base = std::getenv("PIXELKEEP_TEST_PG");
    // Leaves url_ and schema_ empty, so the destructor has nothing to drop. SetUp skips the test
    // before it gets here.
    if (!base) return;
    // Each test gets its own schema, so tests can run in parallel on one server.
    schema_ = "t_" + RandomHex(8);
    OpenPostgres(base)->Exec("CREATE SCHEMA " + schema_);
    std::string b = base;
    // Every connection opened from this URL then finds unqualified table names in the test's
    // schema. The value needs its '=' escaped as %3D: a base ending in "/db" becomes
    // "/db?options=-csearch_path%3Dt_...", and one that already has a '?' is continued with '&'.
    url_ =
        b + (b.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
}

TestDatabase::~TestDatabase() {
    if (!path_.empty()) {
        // SQLite's write-ahead log may leave the two side files. Removing a file that does not
        // exist returns false and is no error.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path_ + suffix);
    }
    if (!schema_.empty()) {
        // An exception leaving a destructor would end the whole test program, so a failed drop
        // just leaves the schema behind.
        try {
            OpenPostgres(std::getenv("PIXELKEEP_TEST_PG"))
                ->Exec("DROP SCHEMA " + schema_ + " CASCADE");
        } catch (const std::exception&) {
        }
    }
}

const platform::RsaKeyPair& StoreKeys() {
    static const platform::RsaKeyPair keys = platform::GenerateRsaKeyPair();
    return keys;
}

HttpReply PostJson(int port, const std::string& path, const std::string& body,
                   const std::string& token, const std::string& operatorKey) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    httplib::Headers headers;
    // An empty token or key sends no header at all, rather than an empty one.
    if (!token.empty()) headers.emplace(std::string(op::kSessionHeader), token);
    if (!operatorKey.empty()) headers.emplace(std::string(op::kOperatorHeader), operatorKey);
    auto res = client.Post(path, headers, body, "application/json");
    // No HTTP response, such as a refused connection or a time-out, gives the default reply with
    // status 0.
    if (!res) return {};
    // With exceptions turned off, a body that is not JSON becomes a discarded value and the status
    // still reaches the test.
    HttpReply reply{res->status, Json::parse(res->body, nullptr, false)};
    return reply;
}

void BackendTest::SetUp() {
    std::string skip = TestDatabase::SkipReason(GetParam());
    // The skip returns from SetUp with the pointers below still null. GoogleTest calls TearDown
    // all the same, which copes with that.
    if (!skip.empty()) GTEST_SKIP() << skip;
    db_ = std::make_unique<TestDatabase>(GetParam());
    store_ = OpenStore(db_->url(), 32);
    settings_.titleId = kTitle;
    settings_.startingBalances = {{"GD", 50}};
    settings_.gamesSignInKey = kGamesKey;
    settings_.operatorKey = kOperatorKey;
    settings_.storePublicKey = StoreKeys().publicKeyBase64;
    // Port 0 lets the system pick a free port, which Bind() reports, so parallel tests do not
    // collide.
    serverOptions_.port = 0;
    serverOptions_.threads = 64;
    serverOptions_.logRequests = false;
    StartBackend();
}

// The server thread must end before the store it uses goes away, and the store must drop its
// connections before the database is removed.
void BackendTest::TearDown() {
    StopBackend();
    store_.reset();
    db_.reset();
}

void BackendTest::StartBackend() {
    // Makes this a restart too: SetUp has already started a backend when a test calls it with
    // changed settings.
    StopBackend();
    service_ = std::make_unique<Service>(*store_, settings_, [this] {
        // A frozen time wins over the shift, and 0 means not frozen. With a shift of 3600 the
        // service sees the real time plus one hour. Both are atomic because the test sets them
        // while the server runs on another thread.
        int64_t frozen = frozenClock_.load();
        return frozen != 0 ? frozen : static_cast<int64_t>(std::time(nullptr)) + clockShift_.load();
    });
    dispatcher_ = std::make_unique<Dispatcher>(*service_, [this](const std::string& line) {
        // A logged internal error fails the test even when the test never looks at the reply.
        if (!databaseFailuresExpected_) ADD_FAILURE() << "internal error: " << line;
    });
    server_ = std::make_unique<HttpServer>(*dispatcher_, serverOptions_, nullptr,
                                           [this] { store_->Ping(); });
    // The port is stored before the thread starts, so the test can use it as soon as StartBackend
    // returns.
    port_ = server_->Bind();
    serverThread_ = std::thread([this] { server_->Run(); });
}

void BackendTest::StopBackend() {
    if (server_) {
        // Stop lets Run return, so the join can finish. Only then may the objects that requests
        // use be destroyed.
        server_->Stop();
        serverThread_.join();
    }
    server_.reset();
    dispatcher_.reset();
    service_.reset();
}

HttpReply BackendTest::Post(const std::string& path, const Json& body, const std::string& token) {
    return PostJson(port_, path, body.dump(), token);
}

HttpReply BackendTest::PostRaw(const std::string& path, const std::string& body,
                               const std::string& token) {
    return PostJson(port_, path, body, token);
}

HttpReply BackendTest::Operator(const std::string& path, const Json& body, const std::string& key) {
    return PostJson(port_, path, body.dump(), "", key);
}

LoginAnswer BackendTest::Login(const std::string& customId) {
    HttpReply reply = Post(std::string(op::kLoginWithCustomId), {{"titleId", kTitle},
                                                                 {"customId", customId},
                                                                 {"createAccount", true},
                                                                 {"getDisplayName", true}});
    // A fatal ASSERT needs a function returning void, so a failed login is recorded here and the
    // caller gets an empty answer.
    EXPECT_EQ(reply.status, 200) << reply.body.dump();
    LoginAnswer answer;
    if (reply.status == 200) FromJson(reply.body, answer);
    return answer;
}

int64_t BackendTest::Balance(const std::string& token, const std::string& currency) {
    HttpReply reply = Post(std::string(op::kGetInventory), Json::object(), token);
    EXPECT_EQ(reply.status, 200) << reply.body.dump();
    const Json& currencies = reply.body["currencies"];
    return currencies.contains(currency) ? currencies[currency].get<int64_t>() : 0;
}

void BackendTest::Grant(const std::string& accountId, int64_t amount, const std::string& currency) {
    HttpReply reply =
        Operator(std::string(op::kAdminGrantCurrency),
                 {{"accountId", accountId}, {"currency", currency}, {"amount", amount}});
    // The fatal assertion leaves this helper only; the calling test goes on.
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
}

void BackendTest::SetCatalog(const Json& items) {
    HttpReply reply = Operator(std::string(op::kAdminSetCatalog), {{"items", items}});
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
}

SqlResult BackendTest::RawQuery(const std::string& sql) {
    const std::string& url = db_->url();
    auto conn = url.rfind("sqlite:", 0) == 0
                    ? OpenSqlite(url.substr(7), std::make_shared<std::mutex>())
                    : OpenPostgres(url);
    return conn->Exec(sql);
}

RawConnection::RawConnection(int port, const std::string& from, int receiveBufferBytes) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return;
    if (receiveBufferBytes > 0) {
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    }
    if (!from.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) close(fd_);
}

bool RawConnection::Send(const std::string& bytes) {
    size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // send may take part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into
        // an error return instead of a signal that would kill the test program.
        ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return fd_ >= 0;
}

std::string RawConnection::ReadUntilClosed(double seconds) {
    std::string out;
    // One deadline covers the whole read: the time left is worked out again on each pass, so data
    // that trickles in cannot extend it.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (fd_ >= 0 && !closed_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        end - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char chunk[4096];
        ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            // Zero is an orderly close and a negative value an error such as a reset; both count
            // as closed. The flag stays set, so later reads return empty at once.
            closed_ = true;
            break;
        }
        out.append(chunk, static_cast<size_t>(n));
    }
    return out;
}

bool RawConnection::Readable(double seconds) {
    pollfd p{fd_, POLLIN, 0};
    return fd_ >= 0 && poll(&p, 1, static_cast<int>(seconds * 1000)) > 0;
}

bool RawConnection::ClosedWithin(double seconds) {
    // The bytes read are thrown away, so a test that wants the reply must call ReadUntilClosed
    // first.
    ReadUntilClosed(seconds);
    return closed_;
}

::testing::AssertionResult IsError(const HttpReply& reply, ErrorCode code) {
    if (reply.status == 200 || reply.status == 0) {
        return ::testing::AssertionFailure()
               << "expected error " << static_cast<int>(code) << ", got status " << reply.status
               << " " << reply.body.dump();
    }
    // The object check comes first because value() throws on anything else. Code, name and a
    // non-empty message must then all be right.
    if (!reply.body.is_object() || reply.body.value("code", 0) != static_cast<int>(code) ||
        reply.body.value("name", "") != ErrorName(code) ||
        reply.body.value("message", "").empty()) {
        return ::testing::AssertionFailure()
               << "expected error " << static_cast<int>(code) << " " << ErrorName(code) << ", got "
               << reply.status << " " << reply.body.dump();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace pk::backend::test
