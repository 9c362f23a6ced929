// The database failing under a running server: a full disk, and pooled PostgreSQL connections
// closed by a restart.
#include <thread>
#include <vector>

#include "backend/api/operations.h"
#include "backend/store/random_id.h"
#include "backend/store/sql_store.h"
#include "backend/store/sqlite_connection.h"
#include "tests/backend/backend_fixture.h"
#include "tests/support/wait_until.h"

namespace pk::backend::test {
namespace {

class DatabaseFailureTest : public BackendTest {
  protected:
    HttpReply Health() {
        RawConnection c(port_);
        c.Send("GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        std::string reply = c.ReadUntilClosed(10);
        HttpReply out;
        if (reply.size() > 12) out.status = std::stoi(reply.substr(9, 3));
        out.body = Json::parse(reply.substr(reply.find("\r\n\r\n") + 4), nullptr, false);
        return out;
    }
    // `count` objects of `bytes` each.
    HttpReply Save(const LoginAnswer& a, int count, size_t bytes) {
        Json objects = Json::array();
        for (int i = 0; i < count; ++i)
            objects.push_back(
                {{"name", "O" + std::to_string(i)}, {"data", std::string(bytes, 'd')}});
        return Post(std::string(op::kSetObjects),
                    {{"entity", ToJson(a.entity)}, {"objects", objects}}, a.sessionToken);
    }
};
PK_BACKEND_SUITE(DatabaseFailureTest);

TEST_P(DatabaseFailureTest, AFullDiskIsARetryable503AndShowsInHealth) {
    if (GetParam() != "sqlite") GTEST_SKIP() << "the size limit is SQLite's";
    LoginAnswer a = Login("hoarder");
    const Json purchase{{"currency", "GD"}, {"amount", 5}, {"requestId", "before-the-disk-filled"}};
    ASSERT_EQ(Post(std::string(op::kSubtractCurrency), purchase, a.sessionToken).status, 200);
    // The database may grow by a few pages only: SQLite's own limit, which fails writes
    // exactly as a full disk does (SQLITE_FULL).
    std::string path = db_->url().substr(7);
    int64_t pages =
        OpenSqlite(path, std::make_shared<std::mutex>())->Exec("PRAGMA page_count").Int(0, 0);
    StopBackend();
    auto writeLock = std::make_shared<std::mutex>();
    store_ = std::make_unique<SqlStore>(
        [path, writeLock, pages] {
            auto c = OpenSqlite(path, writeLock);
            c->Exec("PRAGMA max_page_count = " + std::to_string(pages + 4));
            return c;
        },
        8);
    databaseFailuresExpected_ = true;
    StartBackend();
    ASSERT_EQ(Health().status, 200);

    HttpReply full = Save(a, 10, 60000);
    EXPECT_TRUE(IsError(full, ErrorCode::ServiceUnavailable)) << "retryable, not internal";
    EXPECT_EQ(full.status, 503);
    HttpReply health = Health();
    EXPECT_EQ(health.status, 503);
    EXPECT_EQ(health.body["status"], "unavailable");
    // Nothing was half written.
    EXPECT_TRUE(Post(std::string(op::kGetObjects), {{"entity", ToJson(a.entity)}}, a.sessionToken)
                    .body["objects"]
                    .empty());
    // Commits that write nothing say nothing about the disk: the state stays.
    HttpReply retried = Post(std::string(op::kSubtractCurrency), purchase, a.sessionToken);
    EXPECT_EQ(retried.status, 200) << "answered from what it kept: " << retried.body.dump();
    EXPECT_EQ(retried.body["balance"], 45);
    EXPECT_EQ(Health().status, 503) << "no write has shown the disk has room";
    // A write that fits clears the state.
    ASSERT_EQ(Save(a, 1, 10).status, 200);
    EXPECT_EQ(Health().status, 200);
}

TEST_P(DatabaseFailureTest, PooledConnectionsClosedByARestartAreReplaced) {
    if (GetParam() != "postgresql") GTEST_SKIP() << "PostgreSQL's pooled connections";
    // This test's connections carry a name, so only they are ended.
    std::string name = "pk_restart_" + RandomHex(4);
    StopBackend();
    store_ = OpenStore(db_->url() + "&application_name=" + name, 16);
    StartBackend();
    LoginAnswer a = Login("survivor");
    // Several pooled connections, all idle afterwards.
    std::vector<std::thread> burst;
    for (int i = 0; i < 12; ++i)
        burst.emplace_back([&] { Balance(a.sessionToken); });
    for (auto& t : burst)
        t.join();
    // What a database restart does to every open connection.
    SqlResult ended = RawQuery(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" + name +
        "'");
    ASSERT_GE(ended.Rows(), 2u);
    ASSERT_TRUE(pk::test::WaitUntil([&] {
        return RawQuery("SELECT pid FROM pg_stat_activity WHERE application_name = '" + name + "'")
                   .Rows() == 0;
    })) << "the ended connections never went";
    EXPECT_EQ(Health().status, 200);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        HttpReply r = Post(std::string(op::kGetInventory), Json::object(), a.sessionToken);
        EXPECT_EQ(r.status, 200) << r.body.dump();
    }
}

}  // namespace
}  // namespace pk::backend::test
