#pragma once
// The backend over HTTP: POST /v1/<operation> and /admin/<operation> with JSON bodies, GET
// /health. The session token travels in X-Session-Token, the operator key in X-Operator-Key.
// One line per request goes to the log: method, path, status and time, never a header or body.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "backend/service/dispatcher.h"

namespace httplib {
class Server;
}

namespace pk::backend {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8470;  // 0: any free port (Bind reports it)
    // Each keep-alive connection holds a thread while it is open, so this bounds the clients
    // served at once.
    int threads = 128;
    size_t maxBodyBytes = limits::kBodyBytes;
    int readTimeoutSeconds = 10;
    bool logRequests = true;
    // Lets several servers listen on one port (SO_REUSEPORT), each taking a share of the new
    // connections. Off, a port already in use is an error at start.
    bool sharePort = false;
};

class HttpServer {
  public:
    using Log = std::function<void(const std::string& line)>;
    // health: throws when the backend cannot serve (the database is gone).
    HttpServer(const Dispatcher& dispatcher, ServerOptions options, Log log,
               std::function<void()> health);
    ~HttpServer();

    // Binds the listening socket; returns the port. Throws std::runtime_error when it cannot.
    int Bind();
    // Serves until Stop(); requests under way finish first.
    void Run();
    // From any thread (a signal-waiting thread, a test).
    void Stop();

  private:
    const Dispatcher& dispatcher_;
    ServerOptions options_;
    Log log_;
    std::function<void()> health_;
    std::unique_ptr<httplib::Server> server_;
    int listenSocket_ = -1;
    // Stop may come before Run has started listening, when httplib's stop() does nothing.
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> runEntered_{false};
    std::atomic<bool> runDone_{false};
};

}  // namespace pk::backend
