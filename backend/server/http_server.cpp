#include "backend/server/http_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "backend/api/operations.h"

namespace pk::backend {
namespace {

constexpr const char* kJson = "application/json";

}  // namespace

HttpServer::HttpServer(const Dispatcher& dispatcher, ServerOptions options, Log log,
                       std::function<void()> health)
    : dispatcher_(dispatcher),
      options_(std::move(options)),
      log_(std::move(log)),
      health_(std::move(health)),
      server_(std::make_unique<httplib::Server>()) {
    httplib::Server& s = *server_;
    int threads = options_.threads;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    s.set_payload_max_length(options_.maxBodyBytes);
    s.set_read_timeout(options_.readTimeoutSeconds, 0);
    s.set_write_timeout(options_.readTimeoutSeconds, 0);
    // A connection gives its thread back now and then, so clients beyond the thread count
    // are served too.
    s.set_keep_alive_max_count(1000);
    s.set_keep_alive_timeout(2);
    // Small request-answer exchanges: without this each answer can wait for a delayed ACK.
    s.set_tcp_nodelay(true);
    s.set_socket_options([this](socket_t sock) {
        int on = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (options_.sharePort) setsockopt(sock, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
        listenSocket_ = sock;
    });

    s.Post(R"(/(v1|admin)/[A-Za-z]+)", [this](const httplib::Request& req, httplib::Response& res) {
        Reply reply = dispatcher_.Handle(req.path, req.get_header_value(op::kSessionHeader.data()),
                                         req.get_header_value(op::kOperatorHeader.data()), req.body,
                                         req.remote_addr);
        res.status = reply.status;
        res.set_content(reply.body, kJson);
    });
    s.Get(std::string(op::kHealth), [this](const httplib::Request&, httplib::Response& res) {
        try {
            health_();
            res.set_content(R"({"status":"ok"})", kJson);
        } catch (const std::exception& e) {
            if (log_) log_(std::string("health check failed: ") + e.what());
            res.status = 503;
            res.set_content(R"({"status":"unavailable"})", kJson);
        }
    });
    // Answers that httplib makes itself (unknown path, body too large, bad request) get the
    // same {code, name, message} body as the service's.
    s.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request& req, httplib::Response& res) {
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            // httplib holds form-encoded bodies to 8 KiB whatever the limit for JSON is.
            bool json = req.get_header_value("Content-Type").rfind(kJson, 0) == 0;
            Error error = res.status == 413
                              ? Error::Make(ErrorCode::RequestTooLarge,
                                            json ? "the request body is too large"
                                                 : "the request body is too large for its content "
                                                   "type; send JSON as application/json")
                          : res.status == 404
                              ? Error::Make(ErrorCode::UnknownOperation,
                                            "there is no operation " + req.method + " " + req.path)
                              : Error::Make(ErrorCode::InvalidParameters, "malformed HTTP request");
            res.set_content(Dispatcher::ErrorReply(error).body, kJson);
            return httplib::Server::HandlerResponse::Handled;
        }));
    s.set_exception_handler([this](const httplib::Request&, httplib::Response& res,
                                   std::exception_ptr ep) {
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            if (log_) log_(std::string("unhandled: ") + e.what());
        } catch (...) {
        }
        res.status = 500;
        res.set_content(
            Dispatcher::ErrorReply(Error::Make(ErrorCode::InternalError, "internal error")).body,
            kJson);
    });
    if (options_.logRequests && log_) {
        s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            log_(req.method + " " + req.path + " " + std::to_string(res.status) + " " +
                 std::to_string(req.body.size()) + "B");
        });
    }
}

HttpServer::~HttpServer() = default;

int HttpServer::Bind() {
    int port = options_.port == 0
                   ? server_->bind_to_any_port(options_.host)
                   : (server_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
    if (port <= 0) {
        throw std::runtime_error("cannot listen on " + options_.host + ":" +
                                 std::to_string(options_.port) +
                                 " (is another program, or another server, using the port?"
                                 " --share-port lets servers share one on purpose)");
    }
    // httplib listens with a backlog of 5: a burst of new connections (every client of a game
    // event at once) would overflow it and stall in SYN retries. Listening again only raises
    // the backlog.
    if (listenSocket_ >= 0) ::listen(listenSocket_, 1024);
    return port;
}

void HttpServer::Run() {
    runEntered_ = true;
    if (!stopRequested_) server_->listen_after_bind();
    runDone_ = true;
}

void HttpServer::Stop() {
    stopRequested_ = true;
    while (runEntered_ && !runDone_) {
        server_->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace pk::backend
