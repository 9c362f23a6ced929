// Storage below the service: migrations, and the operator's command line on a real database.
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "backend/store/migrations.h"
#include "backend/store/postgres_connection.h"
#include "backend/store/sqlite_connection.h"
#include "backend/store/store.h"
#include "tests/backend/backend_fixture.h"

namespace pk::backend::test {
namespace {

class StoreTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::string skip = TestDatabase::SkipReason(GetParam());
        if (!skip.empty()) GTEST_SKIP() << skip;
        db_ = std::make_unique<TestDatabase>(GetParam());
    }
    std::unique_ptr<SqlConnection> Raw() {
        const std::string& url = db_->url();
        if (url.rfind("sqlite:", 0) == 0)
            return OpenSqlite(url.substr(7), std::make_shared<std::mutex>());
        return OpenPostgres(url);
    }
    std::unique_ptr<TestDatabase> db_;
};
PK_BACKEND_SUITE(StoreTest);

TEST_P(StoreTest, ServersStartingTogetherMigrateOnce) {
    std::vector<std::thread> starts;
    std::atomic<int> opened{0};
    for (int i = 0; i < 4; ++i) {
        starts.emplace_back([&] {
            try {
                OpenStore(db_->url(), 2);
                ++opened;
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        });
    }
    for (auto& t : starts)
        t.join();
    EXPECT_EQ(opened.load(), 4);
    SqlResult versions = Raw()->Exec("SELECT version FROM schema_migrations");
    EXPECT_EQ(versions.Rows(), static_cast<size_t>(LatestSchemaVersion()));
    // Data survives a reopen, which runs the migrations again.
    auto store = OpenStore(db_->url(), 2);
    store->SetTitleData({{"k", "v"}}, false);
    store.reset();
    EXPECT_EQ(OpenStore(db_->url(), 2)->GetTitleData().at("k"), "v");
}

TEST_P(StoreTest, ANewerSchemaIsRefused) {
    OpenStore(db_->url(), 1);
    Raw()->Exec("INSERT INTO schema_migrations (version, applied_at) VALUES (999, 0)");
    try {
        OpenStore(db_->url(), 1);
        ADD_FAILURE() << "opened a database from a newer program";
    } catch (const SqlError& e) {
        EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
    }
}

TEST(StoreUrl, UnknownOrUnreachableDatabasesFailClearly) {
    EXPECT_THROW(OpenStore("mysql://somewhere"), SqlError);
    EXPECT_THROW(OpenStore("sqlite:"), SqlError);
    EXPECT_THROW(OpenStore("sqlite:/nonexistent-folder/x/y.db"), SqlError);
    try {
        OpenStore("postgresql://nobody:secret-password@127.0.0.1:1/none");
        ADD_FAILURE();
    } catch (const SqlError& e) {
        EXPECT_EQ(e.kind(), SqlError::Kind::Unavailable);
        EXPECT_EQ(std::string(e.what()).find("secret-password"), std::string::npos) << e.what();
    }
}

std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    *status = pipe ? pclose(pipe) : -1;
    return out;
}

class AdminToolTest : public BackendTest {};
PK_BACKEND_SUITE(AdminToolTest);

TEST_P(AdminToolTest, LoadsContentShowsAndCreditsAPlayer) {
    LoginAnswer a = Login("admin-target");
    std::string admin = std::string(PK_ADMIN_BINARY) + " --db '" + db_->url() + "' ";
    int status = 0;
    std::string out = RunCommand(admin + "load-content " + PK_FIXTURE_DIR, &status);
    EXPECT_EQ(status, 0) << out;
    out = RunCommand(admin + "grant " + a.accountId + " GD 25", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("75"), std::string::npos) << out;
    EXPECT_EQ(Balance(a.sessionToken), 75);
    out = RunCommand(admin + "show-player " + a.accountId, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(a.entity.id), std::string::npos) << out;
    EXPECT_EQ(out.find(a.sessionToken), std::string::npos);
    // Refusals exit non-zero with the reason.
    out = RunCommand(admin + "grant " + a.accountId + " GD -3", &status);
    EXPECT_NE(status, 0);
    out = RunCommand(admin + "grant nobody GD 3", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find("AccountNotFound"), std::string::npos) << out;
    EXPECT_EQ(Balance(a.sessionToken), 75);
    // The tables loaded by the tool are what the game reads.
    EXPECT_EQ(Post("/v1/GetTitleData", {{"keys", {"motd"}}}, a.sessionToken).body["data"]["motd"],
              "plain text stays as it is");
}

}  // namespace
}  // namespace pk::backend::test
