// The HTTP front under clients that misbehave: oversized headers, slow and idle connections,
// more connections than the cap, false body lengths, and a stop while such clients are
// connected. Each runs against the real server on loopback, with raw sockets.
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "backend/api/operations.h"
#include "backend/store/sqlite_connection.h"
#include "tests/backend/backend_fixture.h"
#include "tests/support/wait_until.h"

namespace pk::backend::test {
namespace {

using namespace std::chrono_literals;
using pk::test::WaitUntil;

// Opens raw sockets to the server and sends requests that are malformed, slow or incomplete, then
// checks the status line, the error code and when the connection is closed. Tests that need
// special limits change serverOptions_ first and then call StartBackend, and only afterwards open
// their connections. ReadUntilClosed also returns when its time is up, so a short limit reads an
// answer from a connection that stays open. Ordinary logins in between show that other clients are
// still served.
class HttpFrontTest : public BackendTest {
  protected:
    // The first line of what the server sends back before it closes, e.g. "HTTP/1.1 431 ...".
    std::string StatusLineOf(RawConnection& c, double seconds = 10) {
        std::string reply = c.ReadUntilClosed(seconds);
        // Without a line end in the reply, find gives npos and the whole reply is returned, so a
        // failed check still shows what arrived.
        return reply.substr(0, reply.find("\r\n"));
    }

    // There is no Connection header, so under HTTP/1.1 the connection stays open after the answer.
    // The idle and cap tests rely on that.
    static std::string Health() { return "GET /health HTTP/1.1\r\nHost: x\r\n\r\n"; }
};
// One database is enough: the front does not depend on it.
INSTANTIATE_TEST_SUITE_P(Databases, HttpFrontTest, ::testing::Values("sqlite"),
                         [](const auto& info) { return info.param; });

TEST_P(HttpFrontTest, OversizedRequestLinesAndHeadersGet431) {
    std::string manyFields;
    // 150 fields of 9 to 11 bytes come to about 1.5 KB, far less than the 20000 bytes of the other
    // cases, so it is their number that gets this request refused.
    for (int i = 0; i < 150; ++i)
        manyFields += "X-F" + std::to_string(i) + ": v\r\n";
    struct Case {
        const char* what;
        std::string request;
    };
    const Case cases[] = {
        {"one huge header", "POST /v1/GetInventory HTTP/1.1\r\nHost: x\r\nX-Big: " +
                                std::string(20000, 'a') + "\r\n\r\n"},
        {"a huge request line", "GET /" + std::string(20000, 'p') + " HTTP/1.1\r\n\r\n"},
        {"too many headers", "POST /v1/GetInventory HTTP/1.1\r\nHost: x\r\n" + manyFields +
                                 "Content-Length: 2\r\n\r\n{}"},
        {"an endless stream of headers", "POST /v1/GetInventory HTTP/1.1\r\n" +
                                             [] {
                                                 // 2000 lines of 511 bytes make about 1 MB, and the
                                                 // blank line that ends the headers never comes. The
                                                 // server has to refuse while it is still receiving,
                                                 // as waiting for the end would take forever.
                                                 std::string flood;
                                                 for (int i = 0; i < 2000; ++i)
                                                     flood += "X-Flood: " + std::string(500, 'f') +
                                                              "\r\n";
                                                 return flood;
                                             }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new connection, because the server closes the old one after its
        // refusal.
        RawConnection raw(port_);
        ASSERT_TRUE(raw.connected());
        raw.Send(c.request);
        std::string reply = raw.ReadUntilClosed(10);
        // Twelve characters cover the version and the status code, which leaves the reason phrase
        // out of the comparison.
        EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 431") << reply.substr(0, 200);
        EXPECT_NE(reply.find("\"code\":1007"), std::string::npos) << reply.substr(0, 400);
    }
    EXPECT_EQ(Login("after").accountId.empty(), false) << "still serving";
}

TEST_P(HttpFrontTest, SlowAndIdleClientsNeitherStallOthersNorStayForever) {
    // The options have to be set before StartBackend, which brings the server up with them.
    serverOptions_.requestSeconds = 1;
    serverOptions_.threads = 4;  // far fewer request threads than connections
    StartBackend();
    // Clients that begin a request and send a byte now and then, and clients that say nothing.
    std::vector<std::unique_ptr<RawConnection>> slow, idle;
    // Makes 80 connections for 4 request threads. If a waiting client held a thread, the login
    // further down would find none free.
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port_));
        slow.back()->Send("POST /v1/GetInventory HTTP/1.1\r\nHost: x\r\nX-");
        idle.push_back(std::make_unique<RawConnection>(port_));
    }
    auto start = std::chrono::steady_clock::now();
    // 15 rounds of 200 ms keep bytes coming for about 3 s, well past the request limit of 1 s. The
    // thread goes through slow by reference, so the vector must not change until it is joined.
    std::thread trickle([&] {
        for (int round = 0; round < 15; ++round) {
            for (auto& c : slow)
                c->Send("a");
            std::this_thread::sleep_for(200ms);
        }
    });
    // Others are served all the while.
    LoginAnswer a = Login("busy-day");
    EXPECT_EQ(Balance(a.sessionToken), 50);
    RawConnection health(port_);
    health.Send(Health());
    EXPECT_NE(health.ReadUntilClosed(1).find(R"({"status":"ok"})"), std::string::npos);
    // A slow request is cut off by its one deadline although its bytes keep coming.
    for (auto& c : slow) {
        EXPECT_TRUE(c->ClosedWithin(5));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    trickle.join();
    for (auto& c : idle) {
        // A limit of 0 asks about the present moment without waiting. These clients are older than
        // the 1 s request limit and still connected, since they never began a request.
        EXPECT_FALSE(c->ClosedWithin(0)) << "idle connections stay until their idle limit";
    }
}

// The idle limit covers both a client that never sent anything and one that has finished a request
// and stays connected.
TEST_P(HttpFrontTest, IdleKeepAliveConnectionsAreClosed) {
    serverOptions_.idleSeconds = 1;
    StartBackend();
    RawConnection silent(port_);
    RawConnection afterOne(port_);
    afterOne.Send(Health());
    // 0.3 s is enough for the answer and stays below the idle limit of 1 s, so the connection must
    // still be open on the next check.
    std::string first = afterOne.ReadUntilClosed(0.3);
    EXPECT_NE(first.find("200 OK"), std::string::npos) << first;
    EXPECT_FALSE(afterOne.ClosedWithin(0)) << "HTTP/1.1 keeps the connection for a while";
    EXPECT_TRUE(silent.ClosedWithin(5));
    EXPECT_TRUE(afterOne.ClosedWithin(5));
}

TEST_P(HttpFrontTest, PastTheCapTheOldestIdleConnectionMakesRoomAndWithNoneIdle503) {
    serverOptions_.maxConnections = 20;
    StartBackend();
    // Every connection busy with a request under way: one more is refused.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 20; ++i) {
        held.push_back(std::make_unique<RawConnection>(port_));
        held.back()->Send("POST /v1/GetInventory HTTP/1.1\r\nHost: x\r\nX-Slow: ");
    }
    ASSERT_TRUE(WaitUntil([&] {
        auto now = Occupied();
        return now.open == 20 && now.idle == 0;
    })) << "the server never began all twenty requests";
    RawConnection extra(port_);
    std::string refused = extra.ReadUntilClosed(5);
    EXPECT_EQ(refused.substr(0, 12), "HTTP/1.1 503") << refused;
    EXPECT_NE(refused.find("\"code\":1501"), std::string::npos) << refused;
    EXPECT_NE(refused.find("too many connections"), std::string::npos);
    // Half of them idle between requests: a new connection closes the one idle longest.
    held.resize(10);
    ASSERT_TRUE(WaitUntil([&] { return Occupied().open == 10; }))
        << "the server never saw ten clients go";
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 10; ++i) {
        idle.push_back(std::make_unique<RawConnection>(port_));
        // Answered, if "busy" for a moment after the refusal above.
        idle.back()->Send(Health());
        std::string answer = idle.back()->ReadUntilClosed(0.3);
        ASSERT_EQ(answer.substr(0, 9), "HTTP/1.1 ") << i << answer;
    }
    RawConnection fresh(port_);
    fresh.Send(Health());
    EXPECT_EQ(fresh.ReadUntilClosed(0.5).substr(0, 9), "HTTP/1.1 ");
    EXPECT_TRUE(idle.front()->ClosedWithin(2)) << "the idle connection of longest standing";
    EXPECT_FALSE(idle.back()->ClosedWithin(0.05));
    EXPECT_FALSE(held.back()->ClosedWithin(0.05)) << "requests under way are not cut";
}

TEST_P(HttpFrontTest, WrongMethodsGet405AndBodiesThatAreNotJsonGet415) {
    // A valid session goes with every request, so a refusal below is due to the method, path or
    // content type and not to a missing login.
    LoginAnswer a = Login("methodical");
    const std::string body = "{}";
    struct Case {
        const char* method;
        const char* path;
        const char* contentType;  // nullptr: no Content-Type header
        const char* status;
        const char* allow;  // the Allow header a 405 names
    };
    // The order of the checks shows in the rows. An unknown path gives 404 even for GET, and a
    // wrong method gives 405 even without a content type. application/jsonp proves that the whole
    // media type is compared and not just its beginning, while letter case, parameters and a space
    // before the semicolon make no difference.
    const Case cases[] = {
        {"GET", "/v1/GetInventory", nullptr, "405", "POST"},
        {"PUT", "/v1/GetInventory", "application/json", "405", "POST"},
        {"DELETE", "/admin/GetPlayer", nullptr, "405", "POST"},
        {"POST", "/health", "application/json", "405", "GET"},
        {"GET", "/v2/Nothing", nullptr, "404", nullptr},
        // A browser page on any site may send these without asking first.
        {"POST", "/v1/GetInventory", "text/plain", "415", nullptr},
        {"POST", "/v1/GetInventory", "application/x-www-form-urlencoded", "415", nullptr},
        {"POST", "/v1/GetInventory", "multipart/form-data; boundary=x", "415", nullptr},
        {"POST", "/v1/GetInventory", "application/jsonp", "415", nullptr},
        {"POST", "/v1/GetInventory", nullptr, "415", nullptr},
        {"POST", "/v1/GetInventory", "application/json", "200", nullptr},
        {"POST", "/v1/GetInventory", "Application/JSON; charset=utf-8", "200", nullptr},
        {"POST", "/v1/GetInventory", "application/json ;charset=UTF-8", "200", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " +
                     (c.contentType ? c.contentType : "(none)"));
        RawConnection raw(port_);
        // Connection: close makes the server hang up after its answer, so the read ends at once
        // instead of running out its 5 s.
        std::string request = std::string(c.method) + " " + c.path +
                              " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
                              std::string(op::kSessionHeader) + ": " + a.sessionToken + "\r\n";
        if (c.contentType) request += std::string("Content-Type: ") + c.contentType + "\r\n";
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        raw.Send(request);
        std::string reply = raw.ReadUntilClosed(5);
        EXPECT_EQ(reply.substr(0, 12), std::string("HTTP/1.1 ") + c.status) << reply;
        if (c.allow) {
            EXPECT_NE(reply.find(std::string("Allow: ") + c.allow + "\r\n"), std::string::npos)
                << reply;
        }
        if (std::string(c.status) != "200") {
            // Only the start of the code is matched, so any code that begins with 10, such as
            // 1007, will do.
            EXPECT_NE(reply.find("\"code\":10"), std::string::npos) << "an error body: " << reply;
        }
    }
}

TEST_P(HttpFrontTest, FalseBodyLengthsGiveNoWaitAndNoHold) {
    serverOptions_.requestSeconds = 1;
    StartBackend();
    // Announces more than the limit: refused at once, before any body.
    RawConnection huge(port_);
    huge.Send("POST /v1/GetInventory HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n\r\n");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(StatusLineOf(huge).substr(0, 12), "HTTP/1.1 413");
    // 900 ms is less than the 1 s deadline, so an answer within it cannot have been caused by the
    // deadline.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms) << "no wait for the deadline";
    // Announces 100 bytes and sends 2: closed at the deadline; the rest are served meanwhile.
    RawConnection shortBody(port_);
    shortBody.Send("POST /v1/GetInventory HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{}");
    EXPECT_EQ(Login("meanwhile").accountId.empty(), false);
    EXPECT_TRUE(shortBody.ClosedWithin(5));
}

TEST_P(HttpFrontTest, BodiesBeingReceivedShareOneBudgetByTheBytesThatCame) {
    serverOptions_.maxBodyBytesInFlight = 3000;
    StartBackend();
    const std::string login =
        "POST /v1/LoginWithCustomId HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
        "Content-Length: ";
    std::string body =
        Json{{"titleId", kTitle}, {"customId", "budget"}, {"createAccount", true}}.dump();
    body += std::string(2000 - body.size(), ' ');
    // Announced and not sent: it holds nothing of the budget.
    RawConnection announced(port_);
    announced.Send(login + "2000\r\n\r\n");
    ASSERT_TRUE(WaitUntil([&] { return Occupied().idle == 0 && Occupied().open == 1; }))
        << "the server never read the announcement";
    RawConnection whole(port_);
    whole.Send(login + "2000\r\n\r\n" + body);
    EXPECT_NE(whole.ReadUntilClosed(0.5).find("HTTP/1.1 200 OK"), std::string::npos);
    // Half sent: that half is held, and a whole body past the rest is refused.
    RawConnection half(port_);
    half.Send(login + "2000\r\n\r\n" + body.substr(0, 1500));
    ASSERT_TRUE(WaitUntil([&] { return Occupied().bodyBytes == 1500; }))
        << "the server never received the half body";
    RawConnection second(port_);
    second.Send(login + "2000\r\n\r\n" + body);
    std::string refused = second.ReadUntilClosed(5);
    EXPECT_EQ(refused.substr(0, 12), "HTTP/1.1 503") << refused;
    EXPECT_NE(refused.find("\"code\":1501"), std::string::npos) << refused;
    // The half body arrives and is answered; its share is free again.
    half.Send(body.substr(1500));
    EXPECT_NE(half.ReadUntilClosed(0.5).find("HTTP/1.1 200 OK"), std::string::npos);
    RawConnection third(port_);
    third.Send(login + "2000\r\n\r\n" + body);
    EXPECT_NE(third.ReadUntilClosed(0.5).find("HTTP/1.1 200 OK"), std::string::npos);
}

TEST_P(HttpFrontTest, AClientThatAsksBeforeSendingItsBodyIsToldToGoOn) {
    RawConnection raw(port_);
    const std::string body =
        Json{{"titleId", kTitle}, {"customId", "patient"}, {"createAccount", true}}.dump();
    raw.Send(
        "POST /v1/LoginWithCustomId HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
        "Expect: 100-continue\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n");
    // The comparison is exact: the interim answer arrives alone, and nothing else may come before
    // the body is sent.
    EXPECT_EQ(raw.ReadUntilClosed(0.5), "HTTP/1.1 100 Continue\r\n\r\n");
    raw.Send(body);
    EXPECT_NE(raw.ReadUntilClosed(0.5).find("HTTP/1.1 200 OK"), std::string::npos);
}

TEST_P(HttpFrontTest, StopEndsPromptlyWithSlowClientsAndAnswersRequestsUnderWay) {
    LoginAnswer a = Login("stopping");
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port_));
        slow.back()->Send("POST /v1/GetInventory HTTP/1.1\r\nHost: x\r\nX-Slow: ");
    }
    // A write held up by a database lock taken from outside, so it is under way when the stop
    // comes.
    auto blocker = OpenSqlite(db_->url().substr(7), std::make_shared<std::mutex>());
    blocker->Exec("BEGIN IMMEDIATE");
    HttpReply underWay;
    std::thread writer([&] {
        underWay = Post(std::string(op::kSetObjects),
                        {{"entity", ToJson(a.entity)},
                         {"objects", {{{"name", "PlayerData"}, {"data", {{"gold", 1}}}}}}},
                        a.sessionToken);
    });
    EXPECT_TRUE(WaitUntil([&] { return Occupied().answering == 1; }))
        << "the write never reached a request thread";
    auto start = std::chrono::steady_clock::now();
    std::thread stopper([&] { StopBackend(); });
    std::this_thread::sleep_for(300ms);
    blocker->Exec("COMMIT");
    stopper.join();
    writer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(underWay.status, 200) << underWay.body.dump();
    for (auto& c : slow)
        EXPECT_TRUE(c->ClosedWithin(1));
    StartBackend();
    HttpReply read =
        Post(std::string(op::kGetObjects), {{"entity", ToJson(a.entity)}}, a.sessionToken);
    EXPECT_EQ(read.body["objects"]["PlayerData"]["gold"], 1) << "the answered write is kept";
}

TEST_P(HttpFrontTest, StopClosesIdleConnectionsAtOnceAndEndsThoseUnderWayAfterTheirAnswer) {
    LoginAnswer a = Login("pooled");
    // Keep-alive connections that have been used and now wait, as a client's pool holds them.
    std::vector<std::unique_ptr<RawConnection>> pooled;
    for (int i = 0; i < 5; ++i) {
        pooled.push_back(std::make_unique<RawConnection>(port_));
        pooled.back()->Send(Health());
        ASSERT_NE(pooled.back()->ReadUntilClosed(0.3).find("200 OK"), std::string::npos);
    }
    // A request under way: its body has not all arrived when the stop comes.
    const std::string body = Json::object().dump();
    RawConnection underWay(port_);
    underWay.Send(
        "POST /v1/GetInventory HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" +
        std::string(op::kSessionHeader) + ": " + a.sessionToken +
        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 1));
    ASSERT_TRUE(WaitUntil([&] { return Occupied().bodyBytes == 1; }))
        << "the server never received the request's first byte";
    std::thread stopper([&] { StopBackend(); });
    // Closed while the stop still waits for the request under way (its grace is 3 s).
    for (auto& c : pooled)
        EXPECT_TRUE(c->ClosedWithin(2)) << "an idle connection is closed at once";
    underWay.Send(body.substr(1));
    std::string answer = underWay.ReadUntilClosed(5);
    stopper.join();
    EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK") << answer;
    EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\"currencies\""), std::string::npos) << answer;
}

TEST_P(HttpFrontTest, PathsThatAreNotUtf8GetA404ThatNamesThemEscaped) {
    struct Case {
        std::string request;
        const char* named;  // as the answer's message names it
    };
    const Case cases[] = {
        {"GET /heal\xbdh HTTP/1.1\r\n", "/heal%BDh"},
        {"GET /v1\xff HTTP/1.1\r\n", "/v1%FF"},
        {"POST /v1/Get\xc3Inventory HTTP/1.1\r\nContent-Type: application/json\r\n",
         "/v1/Get%C3Inventory"},
        {"GET /admin/\xe2\x82 HTTP/1.1\r\n", "/admin/%E2%82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        RawConnection raw(port_);
        raw.Send(c.request + "Host: x\r\nConnection: close\r\nContent-Length: 2\r\n\r\n{}");
        std::string reply = raw.ReadUntilClosed(5);
        ASSERT_EQ(reply.substr(0, 12), "HTTP/1.1 404") << reply;
        Json body = Json::parse(reply.substr(reply.find("\r\n\r\n") + 4), nullptr, false);
        ASSERT_TRUE(body.is_object()) << reply;
        EXPECT_EQ(body["code"], static_cast<int>(ErrorCode::UnknownOperation));
        EXPECT_NE(body["message"].get<std::string>().find(c.named), std::string::npos) << reply;
    }
}

}  // namespace
}  // namespace pk::backend::test
