// No one client address can starve the others: slow bodies, idle connections and answers left
// unread from one address leave the rest served and /health answering; behind a balancer the
// client's address is believed only from the balancer named. Each client address is a loopback
// address of its own (127.0.0.2, ...), on the real server.
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "backend/api/operations.h"
#include "tests/backend/backend_fixture.h"

namespace pk::backend::test {
namespace {

using namespace std::chrono_literals;
using Connections = std::vector<std::unique_ptr<RawConnection>>;

class AddressLimitsTest : public BackendTest {
  protected:
    // GET /health from an address: its status and body.
    std::string Health(const std::string& from = "127.0.0.1") {
        RawConnection c(port_, from);
        c.Send("GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        std::string reply = c.ReadUntilClosed(5);
        return reply.substr(0, 12) + " " + reply.substr(reply.find("\r\n\r\n") + 4);
    }
    // A request whose body is announced and only partly sent.
    static std::string BodyBegun(size_t announced, size_t sent) {
        return "POST /v1/LoginWithCustomId HTTP/1.1\r\nHost: x\r\nContent-Type: "
               "application/json\r\nContent-Length: " +
               std::to_string(announced) + "\r\n\r\n" + std::string(sent, ' ');
    }
    // The others: a login, a save and a read, all answered.
    void OthersAreServed(const std::string& who) {
        SCOPED_TRACE(who);
        LoginAnswer a = Login(who);
        ASSERT_FALSE(a.sessionToken.empty());
        HttpReply save = Post(std::string(op::kSetObjects),
                              {{"entity", ToJson(a.entity)},
                               {"objects", {{{"name", "PlayerData"}, {"data", {{"gold", 7}}}}}}},
                              a.sessionToken);
        EXPECT_EQ(save.status, 200) << save.body.dump();
        EXPECT_EQ(Balance(a.sessionToken), 50);
    }
};
INSTANTIATE_TEST_SUITE_P(Databases, AddressLimitsTest, ::testing::Values("sqlite"),
                         [](const auto& info) { return info.param; });

TEST_P(AddressLimitsTest, SlowBodiesHoldWhatTheySentAndOneAddressOnlyItsShare) {
    serverOptions_.bodyBytesPerAddress = 100000;
    StartBackend();
    // 300 bodies announced at 1 MiB each, a few bytes sent: more than the whole pool announced.
    Connections slow;
    for (int i = 0; i < 300; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port_, "127.0.0.2"));
        slow.back()->Send(BodyBegun(1 << 20, 10));
    }
    std::this_thread::sleep_for(200ms);
    OthersAreServed("while-bodies-trickle");
    EXPECT_EQ(Health(), "HTTP/1.1 200 {\"status\":\"ok\"}");
    // One address sending much is held to its share; the others go on.
    RawConnection heavy(port_, "127.0.0.2");
    heavy.Send(BodyBegun(1 << 20, 120000));
    std::string refused = heavy.ReadUntilClosed(5);
    EXPECT_EQ(refused.substr(0, 12), "HTTP/1.1 503") << refused.substr(0, 300);
    EXPECT_NE(refused.find("this address is sending too much"), std::string::npos);
    OthersAreServed("beside-a-heavy-sender");
    EXPECT_EQ(Health(), "HTTP/1.1 200 {\"status\":\"ok\"}") << "one address refused is no outage";
}

TEST_P(AddressLimitsTest, AFullBodyPoolShowsInHealth) {
    serverOptions_.maxBodyBytesInFlight = 150000;
    serverOptions_.bodyBytesPerAddress = 100000;
    StartBackend();
    RawConnection first(port_, "127.0.0.2"), second(port_, "127.0.0.3");
    first.Send(BodyBegun(1 << 20, 90000));
    std::this_thread::sleep_for(200ms);
    second.Send(BodyBegun(1 << 20, 90000));
    std::string refused = second.ReadUntilClosed(5);
    EXPECT_EQ(refused.substr(0, 12), "HTTP/1.1 503") << refused.substr(0, 300);
    EXPECT_NE(refused.find("the server is receiving too much"), std::string::npos);
    EXPECT_EQ(Health(), "HTTP/1.1 503 {\"status\":\"busy\"}");
}

TEST_P(AddressLimitsTest, IdleConnectionsOfOneAddressMakeRoomOldestFirst) {
    serverOptions_.maxConnections = 60;
    serverOptions_.maxConnectionsPerAddress = 20;
    StartBackend();
    Connections idle;
    for (int i = 0; i < 50; ++i) {
        idle.push_back(std::make_unique<RawConnection>(port_, "127.0.0.2"));
        std::this_thread::sleep_for(3ms);  // in order
    }
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        if (i < 30) {
            EXPECT_TRUE(idle[i]->ClosedWithin(2)) << "the oldest make room for the newest";
        } else {
            EXPECT_FALSE(idle[i]->ClosedWithin(0.05)) << "the address keeps its share";
        }
    }
    EXPECT_EQ(Health(), "HTTP/1.1 200 {\"status\":\"ok\"}");
    OthersAreServed("beside-idle-sockets");
    // The server full (three addresses at their share): the oldest idle of all makes room,
    // and /health is still answered.
    Connections more;
    for (const char* from : {"127.0.0.3", "127.0.0.4"}) {
        for (int i = 0; i < 20; ++i) {
            more.push_back(std::make_unique<RawConnection>(port_, from));
            std::this_thread::sleep_for(3ms);
        }
    }
    EXPECT_EQ(Health("127.0.0.5"), "HTTP/1.1 200 {\"status\":\"ok\"}");
    EXPECT_TRUE(idle[30]->ClosedWithin(2)) << "the oldest idle connection of all";
    EXPECT_FALSE(more.back()->ClosedWithin(0.05));
}

TEST_P(AddressLimitsTest, AnswersLeftUnreadAreBoundedAndTheirReadersClosed) {
    serverOptions_.requestSeconds = 5;
    serverOptions_.unsentBytesPerAddress = 3'000'000;
    serverOptions_.maxUnsentBytes = 5'000'000;
    StartBackend();
    LoginAnswer a = Login("hoarder");
    for (int part = 0; part < 2; ++part) {
        Json objects = Json::array();
        for (int i = 0; i < 15; ++i) {
            objects.push_back(
                {{"name", "O" + std::to_string(part * 15 + i)}, {"data", std::string(60000, 'x')}});
        }
        ASSERT_EQ(Post(std::string(op::kSetObjects),
                       {{"entity", ToJson(a.entity)}, {"objects", objects}}, a.sessionToken)
                      .status,
                  200);
    }
    const std::string body = Json{{"entity", ToJson(a.entity)}}.dump();
    const std::string ask =
        "POST /v1/GetObjects HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
        "Content-Type: application/json\r\n" +
        std::string(op::kSessionHeader) + ": " + a.sessionToken +
        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // A client that asks for 1.8 MB and reads none of it.
    auto unread = [&](const char* from) {
        auto c = std::make_unique<RawConnection>(port_, from, 4096);
        c->Send(ask);
        EXPECT_TRUE(c->Readable(10)) << "its answer is on its way";
        return c;
    };
    auto first = unread("127.0.0.2");
    RawConnection second(port_, "127.0.0.2");
    second.Send(ask);
    std::string refused = second.ReadUntilClosed(5);
    EXPECT_EQ(refused.substr(0, 12), "HTTP/1.1 503") << refused.substr(0, 300);
    EXPECT_NE(refused.find("read them first"), std::string::npos);
    auto other = unread("127.0.0.3");  // room in the pool for another address
    RawConnection third(port_, "127.0.0.4");
    third.Send(ask);
    EXPECT_EQ(third.ReadUntilClosed(5).substr(0, 12), "HTTP/1.1 503") << "the pool is full";
    EXPECT_EQ(Health(), "HTTP/1.1 503 {\"status\":\"busy\"}");
    // A reader that takes nothing is closed at the deadline, and what it held is free again.
    std::this_thread::sleep_for(5500ms);
    std::string taken = first->ReadUntilClosed(5);
    EXPECT_LT(taken.size(), size_t{1'000'000}) << "it never got the whole answer";
    HttpReply read =
        Post(std::string(op::kGetObjects), {{"entity", ToJson(a.entity)}}, a.sessionToken);
    ASSERT_EQ(read.status, 200);
    EXPECT_EQ(read.body["objects"].size(), 30u);
}

TEST_P(AddressLimitsTest, OnlyATrustedBalancerNamesTheClient) {
    serverOptions_.trustedProxies = {"127.0.0.9"};
    serverOptions_.maxConnectionsPerAddress = 3;
    settings_.loginsPerMinute = 2;
    StartBackend();
    // PROXY lines from the balancer: each client has its own share of connections.
    auto viaBalancer = [&](const std::string& client) {
        auto c = std::make_unique<RawConnection>(port_, "127.0.0.9");
        // A request answered: the connection is admitted before the next one comes.
        c->Send("PROXY TCP4 " + client + " 127.0.0.1 40000 8470\r\nGET /v1/ HTTP/1.1\r\n\r\n");
        EXPECT_TRUE(c->Readable(5));
        return c;
    };
    Connections proxied;
    for (int i = 0; i < 4; ++i)
        proxied.push_back(viaBalancer("198.51.100.7"));
    proxied.push_back(viaBalancer("198.51.100.8"));
    EXPECT_TRUE(proxied[0]->ClosedWithin(2)) << "the fourth of one client closes its oldest";
    for (size_t i = 1; i < proxied.size(); ++i)
        EXPECT_FALSE(proxied[i]->ClosedWithin(0.05)) << i;
    // The same line from anyone else is no PROXY line: it is a malformed request.
    RawConnection stranger(port_, "127.0.0.6");
    stranger.Send("PROXY TCP4 198.51.100.9 127.0.0.1 40000 8470\r\nGET /health HTTP/1.1\r\n\r\n");
    EXPECT_EQ(stranger.ReadUntilClosed(5).substr(0, 12), "HTTP/1.1 400");

    // X-Forwarded-For from the balancer names each client for the login limit; from anyone
    // else it is ignored, and the sender is limited as itself.
    serverOptions_.maxConnectionsPerAddress = 100;
    StartBackend();
    auto login = [&](const std::string& from, const std::string& forwarded) {
        const std::string body = Json{
            {"titleId", kTitle},
            {"customId", "fwd-" + forwarded},
            {"createAccount", true}}.dump();
        RawConnection c(port_, from);
        c.Send(
            "POST /v1/LoginWithCustomId HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
            "Content-Type: application/json\r\nX-Forwarded-For: 10.9.9.9, " +
            forwarded + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        return c.ReadUntilClosed(5).substr(0, 12);
    };
    struct Step {
        const char* from;
        const char* forwarded;
        const char* status;
    };
    const Step steps[] = {
        {"127.0.0.9", "203.0.113.1", "HTTP/1.1 200"}, {"127.0.0.9", "203.0.113.1", "HTTP/1.1 200"},
        {"127.0.0.9", "203.0.113.1", "HTTP/1.1 429"}, {"127.0.0.9", "203.0.113.2", "HTTP/1.1 200"},
        {"127.0.0.6", "203.0.113.3", "HTTP/1.1 200"}, {"127.0.0.6", "203.0.113.4", "HTTP/1.1 200"},
        {"127.0.0.6", "203.0.113.5", "HTTP/1.1 429"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.from) + " for " + s.forwarded);
        EXPECT_EQ(login(s.from, s.forwarded), s.status);
    }
}

}  // namespace
}  // namespace pk::backend::test
