#pragma once
// The backend over HTTP: POST /v1/<operation> and /admin/<operation> with JSON bodies, GET
// /health, GET /metrics. The session token travels in X-Session-Token, the operator key in
// X-Operator-Key. One line per request goes to the log: method, path (non-printable bytes
// escaped), status and size, never a header or body.
//
// Connections are served by a few network threads that wait on all sockets at once; a
// connection takes a request thread only while its complete request is being answered, so idle
// and slow clients cost a socket and a small buffer, never a thread. Every request has one
// deadline for all of it, idle keep-alive connections are closed, the request line and headers
// are bounded (431). No one client address can starve the others:
//   - connections: each address has a share of --max-connections; a new connection past its
//     share, or past the cap, closes the oldest idle connection (of that address, or of all)
//     to make room, and only when none is idle gets a 503;
//   - bodies being received count the bytes that have arrived (not the announced length)
//     against a pool, of which each address has a share;
//   - answers waiting to be taken by their client count against a pool with a share per
//     address too, and a connection that does not take its answer is closed after
//     --request-seconds.
// While the server refuses work for want of room in any pool, GET /health answers 503 "busy".
// Behind a load balancer named with --trusted-proxy, the client's address is read from the
// PROXY protocol line the balancer sends, or from X-Forwarded-For.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    // Open connections, and the most one client address may hold. Generous for an address:
    // a carrier's NAT puts many phones behind one, each with a connection or two.
    size_t maxConnections = 10000;
    size_t maxConnectionsPerAddress = 1000;
    // The request line and all headers together.
    size_t maxHeaderBytes = 16 * 1024;
    size_t maxHeaderFields = 100;
    // Body bytes received and not yet answered, all together and from one address.
    size_t maxBodyBytesInFlight = size_t{256} << 20;
    size_t bodyBytesPerAddress = size_t{32} << 20;
    // Answer bytes made and not yet taken by their clients, all together and for one address.
    size_t maxUnsentBytes = size_t{256} << 20;
    size_t unsentBytesPerAddress = size_t{32} << 20;
    // The kernel's send buffer of each connection (it would grow to megabytes by itself, for
    // every client that stops reading): room for a fast client, little for one that reads not.
    int socketSendBufferBytes = 256 * 1024;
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
    // Load balancers whose PROXY protocol line or X-Forwarded-For header names the client.
    std::vector<std::string> trustedProxies;
    // A second listening address that serves GET /metrics without the operator key (for a
    // private network); metricsPort -1: none, and /metrics on the main port needs the key.
    std::string metricsHost = "127.0.0.1";
    int metricsPort = -1;
};

class HttpServer {
  public:
    using Log = std::function<void(const std::string& line)>;
    // health: throws when the backend cannot serve (the database is gone). Throws
    // std::invalid_argument for options that cannot be used (a page folder that is not one, a
    // trusted proxy that is no address).
    HttpServer(const Dispatcher& dispatcher, ServerOptions options, Log log,
               std::function<void()> health);
    ~HttpServer();

    // Binds the listening sockets; returns the main port. Throws std::runtime_error when it
    // cannot.
    int Bind();
    // The metrics port after Bind, -1 without one.
    int MetricsPort() const;
    // Serves until Stop(); requests under way are answered first.
    void Run();
    // From any thread (a signal-waiting thread, a test).
    void Stop();

    // Connections open now (for tests and the log).
    size_t OpenConnections() const;
    // What the clients hold now, as /metrics shows it (for tests).
    struct Occupancy {
        size_t open = 0, idle = 0;  // connections, and those with no request begun
        size_t bodyBytes = 0;       // request body bytes received and not yet answered
        size_t answering = 0;       // requests on request threads
    };
    Occupancy Occupied() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pk::backend
