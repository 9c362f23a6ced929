// The HTTP client against a server that misbehaves: a fake one on 127.0.0.1 that answers each
// request with what the case gives it. Every call ends, in a bounded time, with one handler.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/client/client.h"

namespace pk::backend::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Accepts connections one after another; for each request it reads the head and the body,
// then hands the socket to `answer`, which writes whatever it likes and returns. The
// connection is closed after every answer.
class FakeServer {
  public:
    using Answer = std::function<void(int socket)>;

    // The port is left at zero, so the system picks a free one and getsockname reads it back for
    // url(). The thread starts last because Loop() uses the listening socket. A failed bind or
    // listen does not throw, so a test checks bound() first.
    explicit FakeServer(Answer answer) : answer_(std::move(answer)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound_ = bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                 listen(listener_, 16) == 0;
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Loop(); });
    }
    // The flag is set before the socket is shut down, so that a Loop() woken from accept ends and
    // an answer that polls stopping() gives up. The join waits for an answer still running, so an
    // endless answer has to watch stopping() or a failed Send.
    ~FakeServer() {
        stopping_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    bool bound() const { return bound_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    bool stopping() const { return stopping_; }

    // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a hang-up by
    // the client into a false result, where SIGPIPE would otherwise kill the test process.
    static bool Send(int socket, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += size_t(n);
        }
        return true;
    }
    // The length is only what the head claims. A case may promise 400 bytes and send fewer.
    static std::string Head200(size_t length) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(length) + "\r\n\r\n";
    }
    // A whole 200 answer with this body.
    static bool SendOk(int socket, const std::string& body) {
        return Send(socket, Head200(body.size()) + body);
    }

  private:
    void Loop() {
        while (!stopping_) {
            int s = accept(listener_, nullptr, nullptr);
            if (s < 0) return;
            // The request is read to its end before the answer goes out, since closing a socket
            // with unread input can reset the connection and lose the answer.
            if (ReadRequest(s)) answer_(s);
            shutdown(s, SHUT_RDWR);
            close(s);
        }
    }
    // The head up to its blank line, then Content-Length bytes of body.
    static bool ReadRequest(int s) {
        std::string in;
        char buf[4096];
        size_t headEnd;
        while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = recv(s, buf, sizeof buf, 0);
            if (n <= 0) return false;
            in.append(buf, size_t(n));
        }
        size_t length = 0;
        size_t at = in.find("Content-Length: ");
        // The 16 skips the header's name, colon and space, and stoul stops at the line's end. A
        // match inside the body is ignored, and without the header the length stays 0.
        if (at != std::string::npos && at < headEnd) length = std::stoul(in.substr(at + 16));
        // Part of the body may have come along with the head. With headEnd at 100 and a length of
        // 20, reading goes on until 124 bytes are in.
        while (in.size() < headEnd + 4 + length) {
            ssize_t n = recv(s, buf, sizeof buf, 0);
            if (n <= 0) return false;
            in.append(buf, size_t(n));
        }
        return true;
    }

    Answer answer_;
    int listener_ = -1;
    int port_ = 0;
    bool bound_ = false;
    // Atomic because the destructor sets it on the test's thread while the server's thread reads
    // it.
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// If neither error nor answered is set, no handler ran before the limit.
struct Outcome {
    std::optional<Error> error;
    bool answered = false;
    Clock::duration took{};
};

// One call (a gold save, the call whose empty answer says the least) on a client with
// time-outs of `timeout` each (to connect, and for the answer), its queue drained as the main
// loop would, for at most `limit`.
template <class Call>
Outcome CallOnce(const std::string& url, Call call, std::chrono::milliseconds timeout = 1s,
                 std::chrono::seconds limit = 20s) {
    MainThreadQueue queue;
    HttpOptions options;
    options.url = url;
    options.connectTimeout = timeout;
    options.timeout = timeout;
    Outcome out;
    {
        auto client = Client::Http(options, queue);
        CallOwner owner;
        auto start = Clock::now();
        call(
            *client, owner, [&] { out.answered = true; }, [&](const Error& e) { out.error = e; });
        while (!out.answered && !out.error && Clock::now() - start < limit) {
            queue.Drain();
            std::this_thread::sleep_for(1ms);
        }
        out.took = Clock::now() - start;
    }
    return out;
}

void SaveGold(Client& client, Owner owner, std::function<void()> saved,
              std::function<void(const Error&)> failed) {
    client.UpdateStatistics(
        owner, {{{"Gold", 1200}}}, [saved](const UpdateStatisticsAnswer&) { saved(); }, failed);
}

void ReadGold(Client& client, Owner owner, std::function<void()> read,
              std::function<void(const Error&)> failed) {
    client.GetStatistics(
        owner, {{"Gold"}}, [read](const GetStatisticsAnswer&) { read(); }, failed);
}

struct BadAnswerCase {
    const char* name;
    std::function<void(int)> answer;
    ErrorCode code;         // the error the handler gets
    const char* inMessage;  // a part of its message
};

TEST(HttpClientAgainstABadServer, EveryBadAnswerEndsInAClearErrorInBoundedTime) {
    const std::string errorBody =
        R"({"code":1501,"name":"ServiceUnavailable","message":"the database is full"})";
    // The JSON is well formed, so its size is the only reason to refuse it.
    const std::string bigJson =
        R"({"statistics":[],"padding":")" + std::string(50 << 20, 'x') + R"("})";
    std::vector<BadAnswerCase> cases = {
        {"garbage", [](int s) { FakeServer::SendOk(s, "<html>hi!"); }, ErrorCode::BadAnswer,
         "not readable"},
        {"truncated JSON", [](int s) { FakeServer::SendOk(s, R"({"statistics":[{"na)"); },
         ErrorCode::BadAnswer, "not readable"},
        {"cut off before its length",
         [](int s) { FakeServer::Send(s, FakeServer::Head200(400) + R"({"statistics":[)"); },
         ErrorCode::ConnectionFailed, "cannot reach"},
        {"not HTTP at all", [](int s) { FakeServer::Send(s, "SSH-2.0-OpenSSH_9.2\r\n"); },
         ErrorCode::ConnectionFailed, "cannot reach"},
        {"an error on a 500 without a body",
         [](int s) {
             FakeServer::Send(s, "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
         },
         ErrorCode::BadAnswer, "HTTP status 500"},
        // A save the server says it did not make must not count as made.
        {"200 with an error body", [errorBody](int s) { FakeServer::SendOk(s, errorBody); },
         ErrorCode::ServiceUnavailable, "the database is full"},
        {"a 50 MB answer", [bigJson](int s) { FakeServer::SendOk(s, bigJson); },
         ErrorCode::BadAnswer, "too large"},
        {"a 50 MB answer of unknown length",
         [](int s) {
             // Chunked encoding announces no total, so the client can notice the size only while
             // it reads.
             if (!FakeServer::Send(s, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"))
                 return;
             // Chunk sizes are hexadecimal: 100000 is 1,048,576, the same as the 1 << 20 spaces
             // that follow.
             std::string chunk = "100000\r\n" + std::string(1 << 20, ' ') + "\r\n";
             // Stops early once the client hangs up. The closing zero-length chunk is never sent.
             for (int i = 0; i < 50 && FakeServer::Send(s, chunk); ++i) {
             }
         },
         ErrorCode::BadAnswer, "too large"},
    };
    for (const BadAnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server(c.answer);
        ASSERT_TRUE(server.bound());
        // Both calls go to the same server, which takes their connections in turn.
        for (auto call : {&SaveGold, &ReadGold}) {
            Outcome out = CallOnce(server.url(), call);
            EXPECT_TRUE(out.error) << (out.answered ? "taken as an answer" : "no handler ran");
            if (!out.error) continue;
            EXPECT_EQ(out.error->code, c.code) << out.error->Report();
            EXPECT_NE(out.error->message.find(c.inMessage), std::string::npos)
                << out.error->message;
            // Well under the 20 seconds CallOnce allows, so a call that merely ran into that limit
            // cannot pass.
            EXPECT_LT(out.took, 10s);
        }
    }
}

TEST(HttpClientAgainstABadServer, ASlowDripEndsAtTheTimeOutAndTheClientClosesAtOnce) {
    // Every piece comes well within the quarter-second read time-out; the whole never comes.
    struct Drip {
        const char* name;
        std::string head;  // sent first, then one byte at a time
    };
    std::vector<Drip> drips = {
        {"in the body", FakeServer::Head200(1 << 20)},
        {"in the head", "HTTP/1.1 200 OK\r\nX-Slow: "},
    };
    for (const Drip& drip : drips) {
        SCOPED_TRACE(drip.name);
        FakeServer* self = nullptr;
        FakeServer server([&](int s) {
            if (!FakeServer::Send(s, drip.head)) return;
            while (!self->stopping() && FakeServer::Send(s, "a"))
                std::this_thread::sleep_for(20ms);
        });
        self = &server;
        ASSERT_TRUE(server.bound());
        auto start = Clock::now();
        Outcome out = CallOnce(server.url(), &SaveGold, 250ms);
        ASSERT_TRUE(out.error) << (out.answered ? "taken as an answer" : "no handler ran");
        EXPECT_EQ(out.error->code, ErrorCode::ConnectionFailed) << out.error->Report();
        EXPECT_NE(out.error->message.find("no answer"), std::string::npos) << out.error->message;
        EXPECT_NE(out.error->message.find("within 0.5 s"), std::string::npos) << out.error->message;
        EXPECT_LT(out.took, 5s) << "a quarter second of time-out and one to connect";
        EXPECT_LT(Clock::now() - start, 6s) << "the client was closed without waiting";
    }
}

}  // namespace
}  // namespace pk::backend::test
