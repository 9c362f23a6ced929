#pragma once
// The backend over HTTP: POST /v1/<operation> and /admin/<operation> with JSON bodies, GET
// /health. The session token travels in X-Session-Token, the operator key in X-Operator-Key.
// One line per request goes to the log: method, path, status and size, never a header or body.
//
// Connections are served by a few network threads that wait on all sockets at once; a
// connection takes a request thread only while its complete request is being answered, so idle
// and slow clients cost a socket and a small buffer, never a thread. Every request has one
// deadline for all of it, idle keep-alive connections are closed, the request line and headers
// are bounded (431), and past the connection cap a new connection gets a 503 and is closed.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "backend/service/dispatcher.h"

namespace pk::backend {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8470;  // 0: any free port (Bind reports it)
    // Request threads: the requests answered at once (each may wait on the database).
    int threads = 128;
    size_t maxBodyBytes = limits::kBodyBytes;
    // The whole request, from its first byte to its last, must arrive within this; so must the
    // whole answer be taken.
    int requestSeconds = 10;
    // A keep-alive connection with no request begun is closed after this.
    int idleSeconds = 30;
    // Open connections; one more gets 503 and is closed.
    size_t maxConnections = 10000;
    // The request line and all headers together.
    size_t maxHeaderBytes = 16 * 1024;
    size_t maxHeaderFields = 100;
    // Bodies being received at once, all together; past it a request gets 503 at once.
    size_t maxBodyBytesInFlight = size_t{256} << 20;
    // On Stop, requests under way (being received or answered) get this long to finish.
    int stopGraceSeconds = 3;
    bool logRequests = true;
    // Lets several servers listen on one port (SO_REUSEPORT), each taking a share of the new
    // connections. Off, a port already in use is an error at start.
    bool sharePort = false;
    // A built page folder to serve beside the API: GET /web-config.json tells the page it
    // plays on this server, and every other GET outside the API is a file of the folder.
    // Empty: none.
    std::string webRoot;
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
    // Serves until Stop(); requests under way are answered first.
    void Run();
    // From any thread (a signal-waiting thread, a test).
    void Stop();

    // Connections open now (for tests and the log).
    size_t OpenConnections() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pk::backend
