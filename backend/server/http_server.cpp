#include "backend/server/http_server.h"

#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backend/api/operations.h"
#include "backend/server/web_files.h"

namespace pk::backend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr const char* kJson = "application/json";
// Network threads: they only move bytes and parse, so a couple serve any number of sockets.
constexpr int kNetworkThreads = 2;
// After an error answer the rest of the request is read and dropped for a moment, so the
// client sees the answer instead of a reset.
constexpr size_t kDrainBytes = 4 * 1024 * 1024;
constexpr auto kDrainTime = std::chrono::seconds(2);

bool StartsWith(std::string_view s, std::string_view start) {
    return s.substr(0, start.size()) == start;
}

bool IsOperationPath(std::string_view path) {
    std::string_view rest;
    if (path.substr(0, 4) == "/v1/") {
        rest = path.substr(4);
    } else if (path.substr(0, 7) == "/admin/") {
        rest = path.substr(7);
    } else {
        return false;
    }
    if (rest.empty()) return false;
    for (char c : rest) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

// "application/json", any case, with or without parameters such as a charset. Anything else is
// refused: a web page on any site may send a plain-text or form body without asking first, so
// a body in another type is one no game client sent.
bool IsJsonType(std::string_view type) {
    type = type.substr(0, type.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.remove_suffix(1);
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t'))
        type.remove_prefix(1);
    return beast::iequals(beast::string_view(type.data(), type.size()), kJson);
}

// Paths the API answers itself; with a page folder every other GET is a file of it.
bool IsApiPath(std::string_view path) {
    return StartsWith(path, "/v1/") || StartsWith(path, "/admin/") || path == op::kHealth;
}

std::string ErrorBody(ErrorCode code, const std::string& message) {
    return Dispatcher::ErrorReply(Error::Make(code, message)).body;
}

constexpr const char* kWebConfigPath = "/web-config.json";

}  // namespace

class Connection;

struct HttpServer::Impl {
    Impl(const Dispatcher& d, ServerOptions o, Log l, std::function<void()> h)
        : dispatcher(d),
          options(std::move(o)),
          log(std::move(l)),
          health(std::move(h)),
          acceptor(asio::make_strand(io)),
          workers(static_cast<size_t>(options.threads < 1 ? 1 : options.threads)) {
        if (!options.webRoot.empty()) web = std::make_unique<WebFiles>(options.webRoot);
    }

    void Accept();
    void Refuse(tcp::socket socket);
    void Register(Connection* c, const std::shared_ptr<Connection>& shared);
    void Unregister(Connection* c);
    void CloseAll();

    const Dispatcher& dispatcher;
    ServerOptions options;
    Log log;
    std::function<void()> health;
    std::unique_ptr<WebFiles> web;  // the page folder, when one is served

    // Before io: connections still waiting when io goes unregister themselves as it is
    // destroyed.
    std::atomic<size_t> open{0};
    std::atomic<size_t> bodyBytes{0};  // reserved by bodies being received
    std::mutex connectionsMutex;
    std::unordered_map<Connection*, std::weak_ptr<Connection>> connections;
    std::atomic<bool> stopping{false};
    std::atomic<bool> runEntered{false};
    std::atomic<bool> runDone{false};

    asio::io_context io{kNetworkThreads};
    tcp::acceptor acceptor;
    asio::thread_pool workers;
};

// One client connection: waits for a request to begin (idle limit), reads all of it under one
// deadline, has a request thread answer it, writes the answer and starts over while the client
// keeps the connection alive.
class Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(HttpServer::Impl& server, tcp::socket socket)
        : server_(server),
          stream_(std::move(socket)),
          buffer_(server.options.maxHeaderBytes + 64 * 1024) {
        beast::error_code ec;
        auto endpoint = stream_.socket().remote_endpoint(ec);
        if (!ec) address_ = endpoint.address().to_string();
        stream_.socket().set_option(tcp::no_delay(true), ec);
        ++server_.open;
    }
    ~Connection() {
        ReleaseBody();
        server_.Unregister(this);
        --server_.open;
    }

    void Start() {
        asio::dispatch(stream_.get_executor(),
                       [self = shared_from_this()] { self->WaitForRequest(); });
    }

    // From Stop: a connection between requests is closed now; one receiving or answering a
    // request closes after the answer (or at its deadline, or when the grace period ends).
    void Shutdown() {
        asio::post(stream_.get_executor(), [self = shared_from_this()] {
            // Bytes already here are a request begun: its read completes and it is answered.
            beast::error_code ec;
            if (self->waiting_ && self->stream_.socket().available(ec) == 0) self->Close();
        });
    }

  private:
    void WaitForRequest() {
        if (server_.stopping) return Close();
        parser_.emplace();
        parser_->header_limit(static_cast<uint32_t>(server_.options.maxHeaderBytes));
        parser_->body_limit(server_.options.maxBodyBytes);
        if (buffer_.size() > 0) return ReadRequest();  // the next request came along already
        stream_.expires_after(std::chrono::seconds(server_.options.idleSeconds));
        waiting_ = true;
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, size_t n) {
                                    self->waiting_ = false;
                                    if (ec) return self->Close();
                                    self->buffer_.commit(n);
                                    self->ReadRequest();
                                });
    }

    void ReadRequest() {
        // One deadline for the whole request, however slowly its bytes trickle in.
        stream_.expires_after(std::chrono::seconds(server_.options.requestSeconds));
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, size_t) {
                                    if (ec) return self->OnRequest(ec);
                                    self->ReadBody();
                                });
    }

    void ReadBody() {
        // Bodies being received all count against one budget, so many slow bodies at once
        // cannot take the memory a server has; an unannounced (chunked) length counts in full.
        auto length = parser_->content_length();
        size_t want = length ? static_cast<size_t>(*length) : server_.options.maxBodyBytes;
        if (want > 0) {
            if (server_.bodyBytes.fetch_add(want) + want > server_.options.maxBodyBytesInFlight) {
                server_.bodyBytes -= want;
                return Fail(503, ErrorCode::ServiceUnavailable,
                            "the server is receiving too much at once; try again shortly");
            }
            bodyReserved_ = want;
        }
        auto readBody = [self = shared_from_this()] {
            http::async_read(self->stream_, self->buffer_, *self->parser_,
                             [self](beast::error_code ec, size_t) { self->OnRequest(ec); });
        };
        // A client that asks first (curl does, for larger bodies) waits for this before it
        // sends the body.
        auto expect = parser_->get().find(http::field::expect);
        if (parser_->is_done() || expect == parser_->get().end() ||
            !beast::iequals(expect->value(), "100-continue")) {
            return readBody();
        }
        static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        asio::async_write(stream_, asio::buffer(kContinue),
                          [self = shared_from_this(), readBody](beast::error_code ec, size_t) {
                              if (ec) return self->Close();
                              readBody();
                          });
    }

    void OnRequest(beast::error_code ec) {
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
            return Fail(431, ErrorCode::RequestTooLarge,
                        "the request line and headers are larger than " +
                            std::to_string(server_.options.maxHeaderBytes) + " bytes");
        }
        if (ec == http::error::body_limit) {
            return Fail(413, ErrorCode::RequestTooLarge,
                        "the request body is larger than " +
                            std::to_string(server_.options.maxBodyBytes) + " bytes");
        }
        if (ec == beast::error::timeout) {
            return Fail(408, ErrorCode::InvalidParameters,
                        "the request did not arrive within " +
                            std::to_string(server_.options.requestSeconds) + " s");
        }
        if (ec == http::error::end_of_stream || ec == asio::error::eof ||
            ec == asio::error::connection_reset || ec == asio::error::operation_aborted ||
            ec == asio::error::bad_descriptor) {
            return Close();
        }
        if (ec) return Fail(400, ErrorCode::InvalidParameters, "malformed HTTP request");

        const auto& request = parser_->get();
        size_t fields = 0;
        for (auto it = request.begin(); it != request.end(); ++it)
            ++fields;
        if (fields > server_.options.maxHeaderFields) {
            return Fail(431, ErrorCode::RequestTooLarge,
                        "the request has more than " +
                            std::to_string(server_.options.maxHeaderFields) + " headers");
        }
        stream_.expires_never();
        keepAlive_ = request.keep_alive();
        // The answer is worked out on a request thread: it may wait on the database. The
        // guard keeps Run going meanwhile, although no socket is waited on.
        asio::post(
            server_.workers, [self = shared_from_this(), work = asio::make_work_guard(server_.io)] {
                try {
                    self->Answer();
                } catch (...) {
                    // Out of memory, mostly; the dispatcher catches the rest.
                    self->SetAnswer(500, ErrorBody(ErrorCode::InternalError, "internal error"));
                }
                asio::post(self->stream_.get_executor(), [self] { self->WriteInTime(); });
            });
    }

    // On a request thread.
    void Answer() {
        const auto& request = parser_->get();
        std::string_view target(request.target().data(), request.target().size());
        std::string path(target.substr(0, target.find('?')));
        method_ = PrintableText(std::string(request.method_string()));
        path_ = PrintableText(path);
        bool operation = IsOperationPath(path);
        bool health = path == op::kHealth;
        bool webFile = server_.web && !IsApiPath(path);
        auto header = [&](std::string_view name) {
            auto it = request.find(beast::string_view(name.data(), name.size()));
            return it == request.end() ? std::string_view()
                                       : std::string_view(it->value().data(), it->value().size());
        };
        requestBytes_ = request.body().size();
        if ((operation && request.method() != http::verb::post) ||
            ((health || webFile) && request.method() != http::verb::get)) {
            allow_ = operation ? "POST" : "GET";
            return SetAnswer(
                405, ErrorBody(ErrorCode::UnknownOperation, "there is no operation " + method_ +
                                                                " " + path_ + "; use " + allow_));
        }
        if (operation && !IsJsonType(header("Content-Type"))) {
            return SetAnswer(415, ErrorBody(ErrorCode::InvalidParameters,
                                            "the body must be JSON, sent with Content-Type: "
                                            "application/json"));
        }
        if (operation) {
            Reply reply =
                server_.dispatcher.Handle(path, header(op::kSessionHeader),
                                          header(op::kOperatorHeader), request.body(), address_);
            delayMs_ = reply.delayMs;
            return SetAnswer(reply.status, std::move(reply.body));
        }
        if (health) {
            try {
                server_.health();
                return SetAnswer(200, R"({"status":"ok"})");
            } catch (const std::exception& e) {
                if (server_.log) server_.log(std::string("health check failed: ") + e.what());
                return SetAnswer(503, R"({"status":"unavailable"})");
            }
        }
        if (webFile) return AnswerWebFile(path);
        SetAnswer(404, ErrorBody(ErrorCode::UnknownOperation,
                                 "there is no operation " + method_ + " " + path_));
    }

    // A GET outside the API with a page folder served: the page's own files.
    void AnswerWebFile(const std::string& path) {
        // Tells the page it is served by a game server, which it then plays on.
        if (path == kWebConfigPath) return SetAnswer(200, R"({"server":true})");
        auto file = server_.web->Find(path);
        if (!file) {
            return SetAnswer(404,
                             ErrorBody(ErrorCode::UnknownOperation, "there is no file " + path_));
        }
        answerType_ = file->type;
        answer_ = std::move(file->bytes);
        status_ = 200;
    }

    void SetAnswer(int status, std::string body) {
        status_ = status;
        answerType_ = kJson;
        answer_ = std::make_shared<const std::string>(std::move(body));
    }

    // An answer held back (a wrong operator key's) waits on a timer, holding no thread; a stop
    // sends it at once.
    void WriteInTime() {
        if (delayMs_ <= 0 || server_.stopping) return Write();
        delay_.expires_after(std::chrono::milliseconds(std::exchange(delayMs_, 0)));
        delay_.async_wait([self = shared_from_this()](beast::error_code) { self->Write(); });
    }

    void Write() {
        parser_.reset();
        ReleaseBody();
        bool keep = keepAlive_ && !server_.stopping;
        if (server_.options.logRequests && server_.log) {
            server_.log(method_ + " " + path_ + " " + std::to_string(status_) + " " +
                        std::to_string(requestBytes_) + "B");
        }
        Send(keep, false);
    }

    // An answer to a request that could not be read: the connection closes after it.
    void ReleaseBody() {
        server_.bodyBytes -= bodyReserved_;
        bodyReserved_ = 0;
    }

    void Fail(int status, ErrorCode code, const std::string& message) {
        parser_.reset();
        ReleaseBody();
        if (server_.options.logRequests && server_.log) {
            server_.log("refused a request: " + std::to_string(status) + " " + message);
        }
        SetAnswer(status, ErrorBody(code, message));
        Send(false, true);
    }

    // Sends the answer made (status_, answerType_, answer_); the bytes are shared with the page
    // folder's kept files, never copied.
    void Send(bool keepAlive, bool drain) {
        using Body = http::span_body<const char>;
        auto bytes = std::move(answer_);
        auto response =
            std::make_shared<http::response<Body>>(static_cast<http::status>(status_), 11);
        response->set(http::field::content_type, std::exchange(answerType_, {}));
        if (status_ == 405) response->set(http::field::allow, std::exchange(allow_, {}));
        if (server_.web) {
            // The page runs with cross-origin isolation, which every answer of its origin
            // must allow.
            response->set("Cross-Origin-Opener-Policy", "same-origin");
            response->set("Cross-Origin-Embedder-Policy", "require-corp");
            response->set("X-Content-Type-Options", "nosniff");
            response->set(http::field::cache_control, "no-cache");
        }
        response->keep_alive(keepAlive);
        response->body() = Body::value_type(bytes->data(), bytes->size());
        response->prepare_payload();
        stream_.expires_after(std::chrono::seconds(server_.options.requestSeconds));
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response, bytes, keepAlive, drain](
                              beast::error_code ec, size_t) {
                              if (ec) return self->Close();
                              if (keepAlive) return self->WaitForRequest();
                              if (drain) return self->Drain();
                              self->Close();
                          });
    }

    // Reads and drops what the client still sends, briefly, then closes.
    void Drain() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.expires_after(kDrainTime);
        DrainSome();
    }
    void DrainSome() {
        buffer_.clear();
        stream_.async_read_some(buffer_.prepare(16 * 1024),
                                [self = shared_from_this()](beast::error_code ec, size_t n) {
                                    self->drained_ += n;
                                    if (ec || self->drained_ > kDrainBytes) return self->Close();
                                    self->DrainSome();
                                });
    }

    void Close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.close();
    }

    HttpServer::Impl& server_;
    beast::tcp_stream stream_;
    asio::steady_timer delay_{stream_.get_executor()};
    int64_t delayMs_ = 0;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string address_;
    bool waiting_ = false;  // for a request to begin
    size_t bodyReserved_ = 0;
    bool keepAlive_ = false;
    size_t drained_ = 0;
    // The answer being made, handed from the request thread to the network thread.
    std::string method_, path_;  // printable, for the log and messages
    std::string answerType_;
    std::shared_ptr<const std::string> answer_;
    std::string allow_;  // the methods a 405 names
    int status_ = 0;
    size_t requestBytes_ = 0;
};

void HttpServer::Impl::Register(Connection* c, const std::shared_ptr<Connection>& shared) {
    std::lock_guard lock(connectionsMutex);
    connections[c] = shared;
}

void HttpServer::Impl::Unregister(Connection* c) {
    std::lock_guard lock(connectionsMutex);
    connections.erase(c);
}

void HttpServer::Impl::CloseAll() {
    std::vector<std::shared_ptr<Connection>> live;
    {
        std::lock_guard lock(connectionsMutex);
        for (auto& [raw, weak] : connections) {
            if (auto c = weak.lock()) live.push_back(std::move(c));
        }
    }
    for (auto& c : live)
        c->Shutdown();
}

void HttpServer::Impl::Accept() {
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        if (stopping || !acceptor.is_open()) return;
        if (!ec) {
            if (open >= options.maxConnections) {
                Refuse(std::move(socket));
            } else {
                auto c = std::make_shared<Connection>(*this, std::move(socket));
                Register(c.get(), c);
                c->Start();
            }
        } else if (log && ec != asio::error::operation_aborted) {
            // Out of file descriptors, mostly: keep accepting once some close.
            log("accept failed: " + ec.message());
        }
        Accept();
    });
}

// The answer fits a fresh socket's send buffer, so it is written at once, without waiting.
void HttpServer::Impl::Refuse(tcp::socket socket) {
    static const std::string kAnswer = [] {
        std::string body = ErrorBody(ErrorCode::ServiceUnavailable,
                                     "the server has too many connections; try again shortly");
        return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
               "Content-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\nRetry-After: 1\r\n\r\n" +
               body;
    }();
    beast::error_code ec;
    socket.non_blocking(true, ec);
    socket.write_some(asio::buffer(kAnswer), ec);
    socket.shutdown(tcp::socket::shutdown_both, ec);
    socket.close(ec);
}

HttpServer::HttpServer(const Dispatcher& dispatcher, ServerOptions options, Log log,
                       std::function<void()> health)
    : impl_(std::make_unique<Impl>(dispatcher, std::move(options), std::move(log),
                                   std::move(health))) {}

HttpServer::~HttpServer() {
    Stop();
    impl_->workers.join();
}

int HttpServer::Bind() {
    Impl& s = *impl_;
    beast::error_code ec;
    auto address = asio::ip::make_address(s.options.host, ec);
    auto fail = [&](const std::string& why) {
        throw std::runtime_error("cannot listen on " + s.options.host + ":" +
                                 std::to_string(s.options.port) + ": " + why);
    };
    if (ec) fail("not an IP address");
    tcp::endpoint endpoint(address, static_cast<unsigned short>(s.options.port));
    s.acceptor.open(endpoint.protocol(), ec);
    if (ec) fail(ec.message());
    s.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (s.options.sharePort) {
        int on = 1;
        ::setsockopt(s.acceptor.native_handle(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    }
    s.acceptor.bind(endpoint, ec);
    if (ec) {
        fail(ec.message() +
             (ec == asio::error::address_in_use
                  ? " (another program, or another server, has the port; --share-port lets "
                    "servers share one on purpose)"
                  : ""));
    }
    // A burst of new connections (every client of a game event at once) must not overflow
    // the queue of connections not yet accepted.
    s.acceptor.listen(4096, ec);
    if (ec) fail(ec.message());
    return s.acceptor.local_endpoint().port();
}

void HttpServer::Run() {
    Impl& s = *impl_;
    s.runEntered = true;
    if (!s.stopping) {
        s.Accept();
        std::vector<std::thread> threads;
        for (int i = 1; i < kNetworkThreads; ++i)
            threads.emplace_back([&s] { s.io.run(); });
        s.io.run();
        for (auto& t : threads)
            t.join();
    }
    s.runDone = true;
}

void HttpServer::Stop() {
    Impl& s = *impl_;
    if (s.stopping.exchange(true)) {
        while (s.runEntered && !s.runDone)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return;
    }
    asio::post(s.acceptor.get_executor(), [&s] {
        beast::error_code ec;
        s.acceptor.close(ec);
    });
    s.CloseAll();
    // Run ends by itself once the last connection has closed; a request that takes longer
    // than the grace period is cut off.
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(s.options.stopGraceSeconds);
    while (s.runEntered && !s.runDone) {
        if (std::chrono::steady_clock::now() > deadline) s.io.stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!s.runEntered) s.io.stop();
}

size_t HttpServer::OpenConnections() const {
    return impl_->open;
}

}  // namespace pk::backend
