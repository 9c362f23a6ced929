// GET /metrics: the Prometheus text an operator scrapes, behind the operator key on the main
// port or without it on a listening address of its own.
#include <httplib.h>

#include <regex>

#include "backend/api/operations.h"
#include "tests/backend/backend_fixture.h"

namespace pk::backend::test {
namespace {

class MetricsTest : public BackendTest {
  protected:
    // The value of one sample line ("name{labels} value"), -1 when missing.
    static double Sample(const std::string& text, const std::string& series) {
        size_t at = text.find("\n" + series + " ");
        if (at == std::string::npos) return -1;
        return std::stod(text.substr(at + series.size() + 2));
    }
};
PK_BACKEND_SUITE(MetricsTest);

TEST_P(MetricsTest, CountsRequestsLatencyConnectionsAndCurrencyMoved) {
    LoginAnswer a = Login("measured");
    for (int i = 0; i < 3; ++i)
        Balance(a.sessionToken);
    Grant(a.accountId, 25);
    ASSERT_EQ(Post(std::string(op::kSubtractCurrency), {{"currency", "GD"}, {"amount", 30}},
                   a.sessionToken)
                  .status,
              200);
    EXPECT_EQ(Post(std::string(op::kGetObjects), {{"entity", {{"id", "x"}, {"type", "y"}}}},
                   a.sessionToken)
                  .status,
              400);
    httplib::Client client("127.0.0.1", port_);
    auto refused = client.Get("/metrics");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403) << "the main port needs the operator key";
    auto scraped =
        client.Get("/metrics", httplib::Headers{{std::string(op::kOperatorHeader), kOperatorKey}});
    ASSERT_TRUE(scraped);
    ASSERT_EQ(scraped->status, 200);
    EXPECT_EQ(scraped->get_header_value("Content-Type"),
              "text/plain; version=0.0.4; charset=utf-8");
    const std::string& m = scraped->body;
    EXPECT_EQ(Sample(m, R"(pixelkeep_requests_total{operation="GetInventory",status="200"})"), 3);
    EXPECT_EQ(Sample(m, R"(pixelkeep_requests_total{operation="GetObjects",status="400"})"), 1);
    EXPECT_EQ(
        Sample(m, R"(pixelkeep_requests_total{operation="admin/GrantCurrency",status="200"})"), 1);
    EXPECT_EQ(Sample(m, R"(pixelkeep_request_seconds_count{operation="GetInventory"})"), 3);
    EXPECT_EQ(Sample(m, R"(pixelkeep_request_seconds_bucket{operation="GetInventory",le="+Inf"})"),
              3);
    // Starting balance (50) and the grant in, the subtraction out.
    EXPECT_EQ(Sample(m, R"(pixelkeep_currency_granted_total{currency="GD"})"), 75);
    EXPECT_EQ(Sample(m, R"(pixelkeep_currency_spent_total{currency="GD"})"), 30);
    EXPECT_GE(Sample(m, "pixelkeep_open_connections"), 1);
    EXPECT_GE(Sample(m, R"(pixelkeep_database_connections{state="open"})"), 1);
    EXPECT_EQ(Sample(m, R"(pixelkeep_database_errors_total{kind="full"})"), 0);
    EXPECT_EQ(Sample(m, "pixelkeep_busy"), 0);
    // Every sample line is "name{labels} number".
    std::regex line(
        R"(([a-z_]+(\{[a-z_]+="[^"]*"(,[a-z_]+="[^"]*")*\})? -?[0-9.]+(e[-+]?[0-9]+)?|# .*)?)");
    size_t start = 0;
    while (start < m.size()) {
        size_t end = m.find('\n', start);
        std::string l = m.substr(start, end - start);
        EXPECT_TRUE(std::regex_match(l, line)) << l;
        start = end + 1;
    }
}

TEST_P(MetricsTest, AMetricsAddressOfItsOwnNeedsNoKeyAndServesNothingElse) {
    serverOptions_.metricsPort = 0;
    StartBackend();
    Login("scraped");
    httplib::Client metrics("127.0.0.1", MetricsPort());
    auto scraped = metrics.Get("/metrics");
    ASSERT_TRUE(scraped);
    EXPECT_EQ(scraped->status, 200);
    EXPECT_NE(scraped->body.find(R"(operation="LoginWithCustomId",status="200")"),
              std::string::npos);
    for (const char* path : {"/health", "/v1/GetInventory"}) {
        auto other = metrics.Get(path);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->status, 404) << path;
    }
    httplib::Client main("127.0.0.1", port_);
    auto keyless = main.Get("/metrics");
    ASSERT_TRUE(keyless);
    EXPECT_EQ(keyless->status, 403) << "the main port still needs the key";
}

}  // namespace
}  // namespace pk::backend::test
