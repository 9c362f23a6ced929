#include "backend/server/http_server.h"

#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backend/api/operations.h"
#include "backend/server/client_address.h"
#include "backend/server/request_metrics.h"
#include "backend/server/web_files.h"

namespace pk::backend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr const char* kJson = "application/json";
constexpr std::string_view kMetricsPath = "/metrics";
// After a refusal for want of room in a pool, /health says "busy" for this long.
constexpr int64_t kBusyMs = 5000;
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
    return StartsWith(path, "/v1/") || StartsWith(path, "/admin/") || path == op::kHealth ||
           path == kMetricsPath;
}

std::string ErrorBody(ErrorCode code, const std::string& message) {
    return Dispatcher::ErrorReply(Error::Make(code, message)).body;
}

constexpr const char* kWebConfigPath = "/web-config.json";

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

class Connection;
using IdleList = std::list<std::weak_ptr<Connection>>;
// Where an idle connection stands: in the list of all, and in its address's own list.
struct IdlePlace {
    IdleList::iterator all;
    IdleList* mineList;
    IdleList::iterator mine;
};

// What one client address holds now; forgotten once it holds nothing.
struct AddressUse {
    size_t connections = 0;
    size_t bodyBytes = 0;
    size_t unsentBytes = 0;
    size_t answering = 0;                     // requests on request threads
    std::deque<std::function<void()>> turns;  // requests waiting for one
    bool Unused() const {
        return connections == 0 && bodyBytes == 0 && unsentBytes == 0 && answering == 0;
    }
};

enum class Pool { Body, Unsent };

struct HttpServer::Impl {
    Impl(const Dispatcher& d, ServerOptions o, Log l, std::function<void()> h)
        : dispatcher(d),
          options(std::move(o)),
          log(std::move(l)),
          health(std::move(h)),
          trusted(options.trustedProxies),
          acceptor(asio::make_strand(io)),
          metricsAcceptor(asio::make_strand(io)),
          workers(static_cast<size_t>(options.threads < 1 ? 1 : options.threads)) {
        if (!options.webRoot.empty()) web = std::make_unique<WebFiles>(options.webRoot);
    }

    void Accept(tcp::acceptor& from, bool metricsOnly);
    void Refuse(tcp::socket socket);
    void Register(Connection* c, const std::shared_ptr<Connection>& shared);
    void Unregister(Connection* c);
    void CloseAll();

    // Counts a connection against its address's share; past it (or past the cap) the oldest
    // idle connection of the address (or of all) is closed instead. False when none is idle:
    // the connection is to be refused.
    bool Admit(const std::string& address);
    void Leave(const std::string& address);
    // Idle connections, oldest first, for closing when room is needed.
    void MarkIdle(const std::shared_ptr<Connection>& c);
    void MarkBusy(Connection* c);
    std::shared_ptr<Connection> TakeOldestIdle(const std::string* address);
    void ForgetIdle(Connection& c);  // usesMutex held
    // Takes bytes from a pool for an address; false (and nothing taken) past the pool or the
    // address's share, and then `serverWide` says which.
    bool Reserve(Pool pool, const std::string& address, size_t bytes, bool& serverWide);
    void Release(Pool pool, const std::string& address, size_t bytes);
    void NoteBusy(const char* limit, bool serverWide);
    // Runs job on a request thread once the address has fewer than its share of them busy;
    // false (and job dropped) when the address's answers not yet taken fill its share, or all
    // of them the pool.
    bool AnswerInTurn(const std::string& address, std::function<void()> job);
    void AnswerDone(const std::string& address);
    bool Busy() const { return SteadyMs() - busySinceMs.load() < kBusyMs; }
    void WriteMetrics(std::string& out);

    const Dispatcher& dispatcher;
    ServerOptions options;
    Log log;
    std::function<void()> health;
    std::unique_ptr<WebFiles> web;  // the page folder, when one is served
    TrustedProxies trusted;
    RequestMetrics metrics;

    // Before io: connections still waiting when io goes unregister themselves as it is
    // destroyed.
    std::atomic<size_t> open{0};
    std::atomic<size_t> answering{0};  // requests on request threads now
    // Request threads one address may keep busy at once: an eighth of them, at least four.
    size_t answeringPerAddress = std::max<size_t>(4, static_cast<size_t>(options.threads) / 8);
    std::atomic<int64_t> busySinceMs{-kBusyMs};
    std::mutex usesMutex;  // uses, idle, idleOf, the pool totals
    std::unordered_map<std::string, AddressUse> uses;
    IdleList idle;
    // Each address's idle connections, oldest first, so that making room for one address
    // never walks the others' (an entry goes with its last connection).
    std::unordered_map<std::string, IdleList> idleOf;
    size_t bodyBytes = 0, unsentBytes = 0;
    std::mutex connectionsMutex;
    std::unordered_map<Connection*, std::weak_ptr<Connection>> connections;
    std::atomic<bool> stopping{false};
    std::atomic<bool> runEntered{false};
    std::atomic<bool> runDone{false};

    asio::io_context io{kNetworkThreads};
    tcp::acceptor acceptor;
    tcp::acceptor metricsAcceptor;
    asio::thread_pool workers;
};

// One client connection: waits for a request to begin (idle limit), reads all of it under one
// deadline, has a request thread answer it, writes the answer and starts over while the client
// keeps the connection alive.
class Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(HttpServer::Impl& server, tcp::socket socket, bool metricsOnly)
        : server_(server),
          stream_(std::move(socket)),
          buffer_(server.options.maxHeaderBytes + 64 * 1024),
          metricsOnly_(metricsOnly) {
        beast::error_code ec;
        auto endpoint = stream_.socket().remote_endpoint(ec);
        if (!ec) address_ = endpoint.address().to_string();
        behindProxy_ = server_.trusted.Trusted(address_);
        stream_.socket().set_option(tcp::no_delay(true), ec);
        if (server.options.socketSendBufferBytes > 0) {
            stream_.socket().set_option(
                asio::socket_base::send_buffer_size(server.options.socketSendBufferBytes), ec);
        }
        ++server_.open;
    }
    ~Connection() {
        ReleaseBody();
        ReleaseUnsent();
        server_.MarkBusy(this);
        if (admitted_) server_.Leave(address_);
        server_.Unregister(this);
        --server_.open;
    }

    void Start() {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
            // A balancer's connection is admitted by the client its PROXY line names.
            if (!self->behindProxy_ && !self->Admitted()) return;
            self->WaitForRequest();
        });
    }

    // From Stop, and to make room: a connection between requests is closed now; one receiving
    // or answering a request closes after the answer (or at its deadline, or when the grace
    // period ends).
    void CloseIfIdle() {
        asio::post(stream_.get_executor(), [self = shared_from_this()] {
            // Bytes already here are a request begun: its read completes and it is answered.
            beast::error_code ec;
            if (self->waiting_ && self->stream_.socket().available(ec) == 0) self->Close();
        });
    }

    const std::string& address() const { return address_; }
    std::optional<IdlePlace> idleAt;  // usesMutex

  private:
    bool Admitted() {
        if (server_.Admit(address_)) {
            admitted_ = true;
            return true;
        }
        server_.metrics.Refused("connections_per_address");
        if (server_.log) server_.log("refused a connection: " + address_ + " holds its share");
        SetAnswer(503, ErrorBody(ErrorCode::ServiceUnavailable,
                                 "this address has too many connections open; close some"));
        Send(false, false);
        return false;
    }

    void WaitForRequest() {
        if (server_.stopping) return Close();
        parser_.emplace();
        parser_->header_limit(static_cast<uint32_t>(server_.options.maxHeaderBytes));
        parser_->body_limit(server_.options.maxBodyBytes);
        if (buffer_.size() > 0) return ReadRequest();  // the next request came along already
        stream_.expires_after(std::chrono::seconds(server_.options.idleSeconds));
        waiting_ = true;
        server_.MarkIdle(shared_from_this());
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, size_t n) {
                                    self->waiting_ = false;
                                    self->server_.MarkBusy(self.get());
                                    if (ec) return self->Close();
                                    self->buffer_.commit(n);
                                    self->ReadRequest();
                                });
    }

    void ReadRequest() {
        // One deadline for the whole request, however slowly its bytes trickle in.
        stream_.expires_after(std::chrono::seconds(server_.options.requestSeconds));
        if (behindProxy_ && !proxyLineRead_) return ReadProxyLine();
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, size_t) {
                                    if (ec) return self->OnRequest(ec);
                                    self->ReadBody();
                                });
    }

    // A trusted balancer may begin its connection with "PROXY TCP4 client ...\r\n".
    void ReadProxyLine() {
        auto text = [this] {
            auto data = buffer_.data();
            return std::string_view(static_cast<const char*>(data.data()), data.size());
        };
        std::string_view start = text().substr(0, 6);
        if (std::string_view("PROXY ").substr(0, start.size()) != start) {
            proxyLineRead_ = true;  // none: the balancer may name clients in X-Forwarded-For
            return ReadRequest();
        }
        size_t end = text().find("\r\n");
        if (end == std::string_view::npos) {
            if (text().size() > 107) return Close();  // longer than the protocol allows
            return stream_.async_read_some(
                buffer_.prepare(512), [self = shared_from_this()](beast::error_code ec, size_t n) {
                    if (ec) return self->Close();
                    self->buffer_.commit(n);
                    self->ReadProxyLine();
                });
        }
        auto source = ProxyLineSource(text().substr(0, end));
        buffer_.consume(end + 2);
        proxyLineRead_ = true;
        if (!source) return Close();
        if (!source->empty()) {
            address_ = *source;
            proxied_ = true;
            if (!Admitted()) return;
        }
        if (buffer_.size() == 0) return WaitForRequest();
        ReadRequest();
    }

    void ReadBody() {
        // The client's address is known now: a trusted balancer may name it in a header.
        requestAddress_ = address_;
        const auto& request = parser_->get();
        if (behindProxy_ && !proxied_) {
            auto forwarded = request.find("X-Forwarded-For");
            if (forwarded != request.end()) {
                auto client = LastForwardedFor(
                    std::string_view(forwarded->value().data(), forwarded->value().size()));
                if (client) requestAddress_ = *client;
            }
        }
        // A client that asks first (curl does, for larger bodies) waits for this before it
        // sends the body.
        auto expect = request.find(http::field::expect);
        if (parser_->is_done() || expect == request.end() ||
            !beast::iequals(expect->value(), "100-continue")) {
            return ReadBodySome();
        }
        static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        asio::async_write(stream_, asio::buffer(kContinue),
                          [self = shared_from_this()](beast::error_code ec, size_t) {
                              if (ec) return self->Close();
                              self->ReadBodySome();
                          });
    }

    // The body is read as it comes, and what has come counts against the body pool: a body
    // announced long and sent slowly holds only what it has sent.
    void ReadBodySome() {
        if (parser_->is_done()) return OnRequest({});
        http::async_read_some(stream_, buffer_, *parser_,
                              [self = shared_from_this()](beast::error_code ec, size_t) {
                                  if (!self->CountBody()) return;
                                  if (ec) return self->OnRequest(ec);
                                  self->ReadBodySome();
                              });
    }

    bool CountBody() {
        size_t received = parser_->get().body().size();
        if (received <= bodyReserved_) return true;
        bool serverWide = false;
        if (!server_.Reserve(Pool::Body, requestAddress_, received - bodyReserved_, serverWide)) {
            server_.NoteBusy(serverWide ? "body_bytes" : "body_bytes_per_address", serverWide);
            Fail(503, ErrorCode::ServiceUnavailable,
                 serverWide ? "the server is receiving too much at once; try again shortly"
                            : "this address is sending too much at once; try again shortly");
            return false;
        }
        bodyReserved_ = received;
        return true;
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
        // The client went away (mid-request too): no one is left to answer.
        if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
            ec == asio::error::eof || ec == asio::error::connection_reset ||
            ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor) {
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
        arrivedMs_ = std::chrono::steady_clock::now();
        std::string_view target(request.target().data(), request.target().size());
        std::string_view path = target.substr(0, target.find('?'));
        method_ = PrintableText(std::string(request.method_string()));
        path_ = PrintableText(path);
        operation_ = RequestMetrics::OperationLabel(path);
        // The answer is worked out on a request thread: it may wait on the database. One
        // address has only a share of the threads at once; its further requests wait their
        // turn, so that one address cannot fill the memory with answers being made. The guard
        // keeps Run going meanwhile, although no socket is waited on.
        bool taken = server_.AnswerInTurn(
            requestAddress_, [self = shared_from_this(), work = asio::make_work_guard(server_.io)] {
                ++self->server_.answering;
                try {
                    self->Answer();
                    self->HoldUnsent();
                } catch (...) {
                    // Out of memory, mostly; the dispatcher catches the rest.
                    self->SetAnswer(500, ErrorBody(ErrorCode::InternalError, "internal error"));
                }
                --self->server_.answering;
                self->server_.AnswerDone(self->requestAddress_);
                asio::post(self->stream_.get_executor(), [self] { self->WriteInTime(); });
            });
        // An address whose answers already fill its share of the unsent pool waits for
        // nothing: it is refused before any work is done for it.
        if (!taken) {
            server_.NoteBusy("unsent_bytes_per_address", false);
            SetAnswer(503, ErrorBody(ErrorCode::ServiceUnavailable,
                                     "this address has too many answers not yet taken; read "
                                     "them first"));
            Write();
        }
    }

    // On a request thread.
    void Answer() {
        const auto& request = parser_->get();
        std::string_view target(request.target().data(), request.target().size());
        std::string path(target.substr(0, target.find('?')));
        bool operation = IsOperationPath(path) && !metricsOnly_;
        bool health = path == op::kHealth && !metricsOnly_;
        bool metrics = path == kMetricsPath;
        bool webFile = server_.web && !IsApiPath(path) && !metricsOnly_;
        auto header = [&](std::string_view name) {
            auto it = request.find(beast::string_view(name.data(), name.size()));
            return it == request.end() ? std::string_view()
                                       : std::string_view(it->value().data(), it->value().size());
        };
        auto data = request.body().data();
        std::string_view body(static_cast<const char*>(data.data()), data.size());
        requestBytes_ = body.size();
        if ((operation && request.method() != http::verb::post) ||
            ((health || metrics || webFile) && request.method() != http::verb::get)) {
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
                                          header(op::kOperatorHeader), body, requestAddress_);
            delayMs_ = reply.delayMs;
            return SetAnswer(reply.status, std::move(reply.body));
        }
        if (health) return AnswerHealth();
        if (metrics) return AnswerMetrics(header(op::kOperatorHeader));
        if (webFile) return AnswerWebFile(path);
        SetAnswer(404, ErrorBody(ErrorCode::UnknownOperation,
                                 "there is no operation " + method_ + " " + path_));
    }

    void AnswerHealth() {
        try {
            server_.health();
        } catch (const std::exception& e) {
            if (server_.log) server_.log(std::string("health check failed: ") + e.what());
            return SetAnswer(503, R"({"status":"unavailable"})");
        }
        // Refusing work for want of room: a balancer should send new clients elsewhere.
        if (server_.Busy()) return SetAnswer(503, R"({"status":"busy"})");
        SetAnswer(200, R"({"status":"ok"})");
    }

    // On the metrics address without a key; on the main one only with the operator key.
    void AnswerMetrics(std::string_view operatorKey) {
        if (!metricsOnly_) {
            Reply refused = server_.dispatcher.CheckOperatorKey(operatorKey, requestAddress_);
            if (!refused.ok()) {
                delayMs_ = refused.delayMs;
                return SetAnswer(refused.status, std::move(refused.body));
            }
        }
        std::string text;
        server_.WriteMetrics(text);
        SetAnswer(200, std::move(text));
        answerType_ = "text/plain; version=0.0.4; charset=utf-8";
    }

    // A GET outside the API with a page folder served: the page's own files.
    void AnswerWebFile(const std::string& path) {
        operation_ = "web";
        // Tells the page it is served by a game server, which it then plays on.
        if (path == kWebConfigPath) return SetAnswer(200, R"({"server":true})");
        auto file = server_.web->Find(path);
        if (!file) {
            return SetAnswer(404,
                             ErrorBody(ErrorCode::UnknownOperation, "there is no file " + path_));
        }
        answerType_ = file->type;
        answer_ = std::move(file->bytes);
        answerShared_ = true;
        status_ = 200;
    }

    void SetAnswer(int status, std::string body) {
        status_ = status;
        answerType_ = kJson;
        answer_ = std::make_shared<const std::string>(std::move(body));
        answerShared_ = false;
    }

    // An answer made is held until its client has taken it: it counts against the unsent pool,
    // and one that finds no room there is dropped for a short refusal. Page files are kept
    // once for every client and do not count.
    void HoldUnsent() {
        if (answerShared_ || answer_->size() < 4096) return;
        bool serverWide = false;
        if (server_.Reserve(Pool::Unsent, requestAddress_, answer_->size(), serverWide)) {
            unsentReserved_ = answer_->size();
            return;
        }
        server_.NoteBusy(serverWide ? "unsent_bytes" : "unsent_bytes_per_address", serverWide);
        delayMs_ = 0;
        SetAnswer(503, ErrorBody(ErrorCode::ServiceUnavailable,
                                 serverWide ? "the server has too many answers not yet taken by "
                                              "their clients; try again shortly"
                                            : "this address has too many answers not yet taken; "
                                              "read them first"));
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
        server_.metrics.Count(
            operation_, status_,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - arrivedMs_).count());
        if (server_.options.logRequests && server_.log) {
            server_.log(method_ + " " + path_ + " " + std::to_string(status_) + " " +
                        std::to_string(requestBytes_) + "B");
        }
        Send(keep, false);
    }

    void ReleaseBody() {
        if (bodyReserved_) server_.Release(Pool::Body, requestAddress_, bodyReserved_);
        bodyReserved_ = 0;
    }
    void ReleaseUnsent() {
        if (unsentReserved_) server_.Release(Pool::Unsent, requestAddress_, unsentReserved_);
        unsentReserved_ = 0;
    }

    // An answer to a request that could not be read: the connection closes after it.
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
        if (status_ == 503) response->set(http::field::retry_after, "1");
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
        // A client that does not take its answer is closed at this deadline.
        stream_.expires_after(std::chrono::seconds(server_.options.requestSeconds));
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response, bytes, keepAlive, drain](
                              beast::error_code ec, size_t) {
                              self->ReleaseUnsent();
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
    beast::flat_buffer buffer_;
    asio::steady_timer delay_{stream_.get_executor()};
    int64_t delayMs_ = 0;
    // Bodies grow as their bytes come; a string body would take the announced length at once.
    std::optional<http::request_parser<http::basic_dynamic_body<beast::flat_buffer>>> parser_;
    bool metricsOnly_;
    std::string address_;         // the peer, or the client a trusted balancer's PROXY line named
    std::string requestAddress_;  // this request's client (X-Forwarded-For from a balancer)
    bool behindProxy_ = false;    // the peer is a trusted balancer
    bool proxyLineRead_ = false;
    bool proxied_ = false;   // address_ came from a PROXY line
    bool admitted_ = false;  // counted in its address's share
    bool waiting_ = false;   // for a request to begin
    size_t bodyReserved_ = 0;
    size_t unsentReserved_ = 0;
    bool keepAlive_ = false;
    size_t drained_ = 0;
    std::chrono::steady_clock::time_point arrivedMs_;
    // The answer being made, handed from the request thread to the network thread.
    std::string method_, path_;  // printable, for the log and messages
    std::string operation_;      // the metrics label
    std::string answerType_;
    std::shared_ptr<const std::string> answer_;
    bool answerShared_ = false;  // a page file's kept bytes
    std::string allow_;          // the methods a 405 names
    int status_ = 0;
    size_t requestBytes_ = 0;
};

bool HttpServer::Impl::Admit(const std::string& address) {
    {
        std::lock_guard lock(usesMutex);
        AddressUse& use = uses[address];
        if (use.connections < options.maxConnectionsPerAddress) {
            ++use.connections;
            return true;
        }
    }
    // Past its share, only this address's own idle connections make room for it.
    auto victim = TakeOldestIdle(&address);
    if (!victim) return false;
    {
        std::lock_guard lock(usesMutex);
        ++uses[address].connections;
    }
    metrics.Refused("idle_closed_for_address");
    victim->CloseIfIdle();
    return true;
}

void HttpServer::Impl::Leave(const std::string& address) {
    std::lock_guard lock(usesMutex);
    auto it = uses.find(address);
    if (it == uses.end()) return;
    AddressUse& use = it->second;
    if (use.connections > 0) --use.connections;
    if (use.Unused()) uses.erase(it);
}

void HttpServer::Impl::MarkIdle(const std::shared_ptr<Connection>& c) {
    std::lock_guard lock(usesMutex);
    if (c->idleAt) return;
    // Elements of an unordered_map stay where they are while it grows.
    IdleList& mine = idleOf[c->address()];
    c->idleAt = IdlePlace{idle.insert(idle.end(), c), &mine, mine.insert(mine.end(), c)};
}

void HttpServer::Impl::MarkBusy(Connection* c) {
    std::lock_guard lock(usesMutex);
    if (c->idleAt) ForgetIdle(*c);
}

void HttpServer::Impl::ForgetIdle(Connection& c) {
    IdlePlace place = *c.idleAt;
    c.idleAt.reset();
    idle.erase(place.all);
    place.mineList->erase(place.mine);
    if (place.mineList->empty()) idleOf.erase(c.address());
}

std::shared_ptr<Connection> HttpServer::Impl::TakeOldestIdle(const std::string* address) {
    std::lock_guard lock(usesMutex);
    IdleList* from = &idle;
    if (address) {
        auto mine = idleOf.find(*address);
        if (mine == idleOf.end()) return nullptr;
        from = &mine->second;
    }
    // Entries of connections being destroyed are skipped; their destructors remove them.
    for (const auto& entry : *from) {
        auto c = entry.lock();
        if (!c) continue;
        ForgetIdle(*c);  // removes entry, and maybe *from: nothing of them is used after
        return c;
    }
    return nullptr;
}

bool HttpServer::Impl::Reserve(Pool pool, const std::string& address, size_t bytes,
                               bool& serverWide) {
    std::lock_guard lock(usesMutex);
    size_t& total = pool == Pool::Body ? bodyBytes : unsentBytes;
    size_t cap = pool == Pool::Body ? options.maxBodyBytesInFlight : options.maxUnsentBytes;
    size_t share = pool == Pool::Body ? options.bodyBytesPerAddress : options.unsentBytesPerAddress;
    AddressUse& use = uses[address];
    size_t& mine = pool == Pool::Body ? use.bodyBytes : use.unsentBytes;
    serverWide = total + bytes > cap;
    if (serverWide || mine + bytes > share) {
        if (use.Unused()) uses.erase(address);
        return false;
    }
    total += bytes;
    mine += bytes;
    return true;
}

void HttpServer::Impl::Release(Pool pool, const std::string& address, size_t bytes) {
    std::lock_guard lock(usesMutex);
    (pool == Pool::Body ? bodyBytes : unsentBytes) -= bytes;
    auto it = uses.find(address);
    if (it == uses.end()) return;
    AddressUse& use = it->second;
    size_t& mine = pool == Pool::Body ? use.bodyBytes : use.unsentBytes;
    mine -= std::min(mine, bytes);
    if (use.Unused()) uses.erase(it);
}

bool HttpServer::Impl::AnswerInTurn(const std::string& address, std::function<void()> job) {
    {
        std::lock_guard lock(usesMutex);
        if (unsentBytes >= options.maxUnsentBytes) return false;
        auto found = uses.find(address);
        if (found != uses.end() && found->second.unsentBytes >= options.unsentBytesPerAddress) {
            return false;
        }
        AddressUse& use = found != uses.end() ? found->second : uses[address];
        if (use.answering >= answeringPerAddress) {
            use.turns.push_back(std::move(job));
            return true;
        }
        ++use.answering;
    }
    asio::post(workers, std::move(job));
    return true;
}

void HttpServer::Impl::AnswerDone(const std::string& address) {
    std::function<void()> next;
    {
        std::lock_guard lock(usesMutex);
        auto it = uses.find(address);
        if (it == uses.end()) return;
        AddressUse& use = it->second;
        if (use.turns.empty()) {
            --use.answering;
            if (use.Unused()) uses.erase(it);
            return;
        }
        next = std::move(use.turns.front());
        use.turns.pop_front();
    }
    asio::post(workers, std::move(next));
}

void HttpServer::Impl::NoteBusy(const char* limit, bool serverWide) {
    metrics.Refused(limit);
    if (serverWide) busySinceMs = SteadyMs();
}

void HttpServer::Impl::WriteMetrics(std::string& out) {
    metrics.Write(out);
    size_t idleCount, body, unsent, addresses;
    {
        std::lock_guard lock(usesMutex);
        idleCount = idle.size();
        body = bodyBytes;
        unsent = unsentBytes;
        addresses = uses.size();
    }
    WriteMetric(out, "pixelkeep_open_connections", "gauge", "Client connections open.",
                static_cast<double>(open.load()));
    WriteMetric(out, "pixelkeep_idle_connections", "gauge",
                "Connections open with no request under way.", static_cast<double>(idleCount));
    WriteMetric(out, "pixelkeep_client_addresses", "gauge",
                "Client addresses holding connections or bytes.", static_cast<double>(addresses));
    WriteMetric(out, "pixelkeep_request_threads", "gauge", "Request threads.",
                static_cast<double>(options.threads));
    WriteMetric(out, "pixelkeep_request_threads_busy", "gauge",
                "Requests being answered on request threads.",
                static_cast<double>(answering.load()));
    WriteMetric(out, "pixelkeep_body_bytes", "gauge", "Request body bytes received, unanswered.",
                static_cast<double>(body));
    WriteMetric(out, "pixelkeep_body_bytes_limit", "gauge", "The pool for request bodies.",
                static_cast<double>(options.maxBodyBytesInFlight));
    WriteMetric(out, "pixelkeep_unsent_bytes", "gauge",
                "Answer bytes made and not yet taken by their clients.",
                static_cast<double>(unsent));
    WriteMetric(out, "pixelkeep_unsent_bytes_limit", "gauge", "The pool for answers not taken.",
                static_cast<double>(options.maxUnsentBytes));
    WriteMetric(out, "pixelkeep_busy", "gauge",
                "1 while the server refuses work for want of room (health says busy).",
                Busy() ? 1 : 0);
    dispatcher.WriteMetrics(out);
}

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
        c->CloseIfIdle();
}

void HttpServer::Impl::Accept(tcp::acceptor& from, bool metricsOnly) {
    from.async_accept(asio::make_strand(io), [this, &from, metricsOnly](beast::error_code ec,
                                                                        tcp::socket socket) {
        if (stopping || !from.is_open()) return;
        if (!ec) {
            bool room = open < options.maxConnections;
            if (!room) {
                // Full: the connection idle the longest makes room, whoever holds it.
                if (auto victim = TakeOldestIdle(nullptr)) {
                    metrics.Refused("idle_closed_for_room");
                    victim->CloseIfIdle();
                    room = true;
                }
            }
            if (!room) {
                NoteBusy("connections", true);
                Refuse(std::move(socket));
            } else {
                auto c = std::make_shared<Connection>(*this, std::move(socket), metricsOnly);
                Register(c.get(), c);
                c->Start();
            }
        } else if (log && ec != asio::error::operation_aborted) {
            // Out of file descriptors, mostly: keep accepting once some close.
            log("accept failed: " + ec.message());
        }
        Accept(from, metricsOnly);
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
    if (s.options.metricsPort >= 0) {
        auto metricsAddress = asio::ip::make_address(s.options.metricsHost, ec);
        if (ec)
            throw std::runtime_error("--metrics-listen " + s.options.metricsHost +
                                     ": not an IP address");
        tcp::endpoint metrics(metricsAddress, static_cast<unsigned short>(s.options.metricsPort));
        s.metricsAcceptor.open(metrics.protocol(), ec);
        if (!ec) s.metricsAcceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) s.metricsAcceptor.bind(metrics, ec);
        if (!ec) s.metricsAcceptor.listen(64, ec);
        if (ec) {
            throw std::runtime_error("cannot listen for metrics on " + s.options.metricsHost + ":" +
                                     std::to_string(s.options.metricsPort) + ": " + ec.message());
        }
    }
    return s.acceptor.local_endpoint().port();
}

int HttpServer::MetricsPort() const {
    if (!impl_->metricsAcceptor.is_open()) return -1;
    beast::error_code ec;
    return impl_->metricsAcceptor.local_endpoint(ec).port();
}

void HttpServer::Run() {
    Impl& s = *impl_;
    s.runEntered = true;
    if (!s.stopping) {
        s.Accept(s.acceptor, false);
        if (s.metricsAcceptor.is_open()) s.Accept(s.metricsAcceptor, true);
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
    asio::post(s.metricsAcceptor.get_executor(), [&s] {
        beast::error_code ec;
        s.metricsAcceptor.close(ec);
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

HttpServer::Occupancy HttpServer::Occupied() const {
    Occupancy now;
    now.open = impl_->open;
    now.answering = impl_->answering;
    std::lock_guard lock(impl_->usesMutex);
    now.idle = impl_->idle.size();
    now.bodyBytes = impl_->bodyBytes;
    return now;
}

}  // namespace pk::backend
