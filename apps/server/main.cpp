// pixelkeep-server: the game backend over HTTP.
//   pixelkeep-server --listen 127.0.0.1:8470 --db sqlite:PATH
//   pixelkeep-server --listen 0.0.0.0:8470 --db postgresql://USER@HOST:PORT/DB
// Keys and title settings come from the environment (see backend/service/settings.h).
#include <CLI/CLI.hpp>

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "backend/server/http_server.h"
#include "backend/service/content.h"
#include "backend/service/dispatcher.h"
#include "backend/service/service.h"
#include "backend/store/store.h"

namespace {

// One write() per line, built beforehand: many request threads log at once, and a lock around
// formatting and writing would make the log the server's bottleneck.
void Log(const char* level, const std::string& line) {
    // gmtime_r fills a buffer of the caller's; plain gmtime shares one between threads, and
    // request threads log at the same time.
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // The newline is part of the text, so that the whole line goes out in the one write.
    std::string text = std::string(stamp) + " " + level + ": " + line + "\n";
    // The result is taken only to satisfy compilers that warn about an unused one; a log line that
    // cannot be written is dropped.
    ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
}

// The database URL for the log: a PostgreSQL URL may carry a password.
std::string Redacted(const std::string& url) {
    size_t scheme = url.find("://");
    size_t at = url.find('@');
    // The sqlite:PATH form has no "://" and is returned whole, as is a URL without a user part.
    if (scheme == std::string::npos || at == std::string::npos) return url;
    return url.substr(0, scheme + 3) + "…" + url.substr(at);
}

// A variable that is set but empty counts as unset, so PIXELKEEP_LISTEN="" still gives the default
// address.
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Pixel Keep game backend over HTTP"};
    std::string listen = EnvOr("PIXELKEEP_LISTEN", "127.0.0.1:8470");
    std::string db = EnvOr("PIXELKEEP_DB", "");
    std::string content;
    pk::backend::ServerOptions options;
    bool quiet = false;
    app.add_option("--listen", listen,
                   "HOST:PORT to listen on (PIXELKEEP_LISTEN); port 0 picks one");
    app.add_option("--db", db, "sqlite:PATH or postgresql://... (PIXELKEEP_DB)");
    app.add_option("--threads", options.threads,
                   "request threads: requests answered at once (idle connections take none)")
        ->check(CLI::Range(2, 4096));
    app.add_option("--max-body-bytes", options.maxBodyBytes, "largest request body accepted")
        ->check(CLI::Range(size_t{1024}, size_t{64} << 20));
    app.add_option(
        "--content", content,
        "seed a database without title data and catalog from this content folder (else the "
        "one found beside the program or under its install prefix)");
    app.add_flag("--quiet", quiet, "no log line per request");
    app.add_option("--max-connections", options.maxConnections,
                   "open connections; one more is refused with 503")
        ->check(CLI::Range(size_t{16}, size_t{1} << 20));
    app.add_option("--request-seconds", options.requestSeconds,
                   "the whole of a request must arrive within this")
        ->check(CLI::Range(1, 600));
    app.add_option("--idle-seconds", options.idleSeconds,
                   "a keep-alive connection with no request begun is closed after this")
        ->check(CLI::Range(1, 3600));
    app.add_option("--max-connections-per-address", options.maxConnectionsPerAddress,
                   "connections one client address may hold; past it its oldest idle one is "
                   "closed, or the new one refused")
        ->check(CLI::Range(size_t{1}, size_t{1} << 20));
    app.add_option("--trusted-proxy", options.trustedProxies,
                   "a load balancer's address whose PROXY protocol line or X-Forwarded-For "
                   "names the client (repeat for several)");
    std::string metricsListen;
    app.add_option("--metrics-listen", metricsListen,
                   "HOST:PORT serving GET /metrics without the operator key (keep it private); "
                   "without it /metrics on the main port needs the key");
    app.add_option("--web", options.webRoot,
                   "serve this built page folder beside the API, on the same origin")
        ->check(CLI::ExistingDirectory);
    app.add_flag("--share-port", options.sharePort,
                 "let other servers listen on the same port (each takes part of the connections)");
    CLI11_PARSE(app, argc, argv);
    options.logRequests = !quiet;

    size_t colon = listen.rfind(':');
    if (db.empty() || colon == std::string::npos) {
        std::fprintf(stderr, "pixelkeep-server: need --listen HOST:PORT and --db URL\n");
        return 2;
    }
    if (!metricsListen.empty()) {
        size_t at = metricsListen.rfind(':');
        try {
            if (at == std::string::npos) throw std::invalid_argument("no port");
            options.metricsHost = metricsListen.substr(0, at);
            options.metricsPort = std::stoi(metricsListen.substr(at + 1));
        } catch (const std::exception&) {
            std::fprintf(stderr, "pixelkeep-server: bad --metrics-listen %s\n",
                         metricsListen.c_str());
            return 2;
        }
    }
    options.host = listen.substr(0, colon);
    try {
        options.port = std::stoi(listen.substr(colon + 1));
    } catch (const std::exception&) {
        std::fprintf(stderr, "pixelkeep-server: bad port in --listen %s\n", listen.c_str());
        return 2;
    }

    // Signals go to one waiting thread only; every thread started below inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
#ifdef __GLIBC__
    // Big answers in memory of their own, handed back to the system once sent, and a few
    // arenas shared by all request threads rather than one each: otherwise the allocator
    // keeps every thread's peak of a burst for good.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_ARENA_MAX, 4);
#endif
    // Idle connections cost a descriptor each: allow as many as the system lets us.
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    try {
        pk::backend::Settings settings = pk::backend::Settings::FromEnvironment();
        auto store = pk::backend::OpenStore(db, static_cast<size_t>(options.threads));
        Log("info", "database " + Redacted(db) + " ready");
        // A new database takes its tables from the content: the one asked for, else the one
        // found where the server is installed. A server without tables would open for players
        // who then have no game to play.
        if (!content.empty()) {
            if (std::string problem = pk::backend::ContentProblem(content); !problem.empty()) {
                Log("error", "content folder " + content + ": " + problem);
                return 1;
            }
        } else if (store->GetTitleData().empty() && store->GetCatalog().empty()) {
            pk::backend::ContentSearch search = pk::backend::FindContent();
            if (search.folder.empty()) {
                Log("error", "the database has no title data and " + search.Report());
                return 1;
            }
            content = search.folder;
        }
        if (!content.empty()) {
            std::string seeded = pk::backend::SeedIfEmpty(*store, content);
            if (!seeded.empty()) Log("info", seeded);
        }
        pk::backend::Service service(*store, settings);
        for (const std::string& problem : settings.Problems())
            Log("warning", problem);
        pk::backend::Dispatcher dispatcher(
            service, [](const std::string& line) { Log("error", line); }, options.maxBodyBytes);
        pk::backend::HttpServer server(
            dispatcher, options, [](const std::string& line) { Log("info", line); },
            [&] { store->Ping(); });
        int port = server.Bind();
        if (server.MetricsPort() >= 0) {
            Log("info",
                "metrics on " + options.metricsHost + ":" + std::to_string(server.MetricsPort()));
        }

        std::mutex stopMutex;
        std::condition_variable stopped;
        bool stopping = false;
        std::thread signalWaiter([&] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            Log("info", std::string("stopping on ") + (sig == SIGTERM ? "SIGTERM" : "signal"));
            {
                std::lock_guard lock(stopMutex);
                stopping = true;
            }
            stopped.notify_all();
            server.Stop();
        });
        std::thread sessionSweeper([&] {
            std::unique_lock lock(stopMutex);
            while (!stopped.wait_for(lock, std::chrono::minutes(10), [&] { return stopping; })) {
                lock.unlock();
                try {
                    int64_t n = service.DeleteExpiredSessions();
                    if (n > 0) Log("info", "removed " + std::to_string(n) + " expired sessions");
                } catch (const std::exception& e) {
                    Log("warning", std::string("session clean-up failed: ") + e.what());
                }
                lock.lock();
            }
        });

        std::printf("pixelkeep-server: listening on http://%s:%d\n", options.host.c_str(), port);
        std::fflush(stdout);
        Log("info", "title " + settings.titleId + ", " + std::to_string(options.threads) +
                        " threads, listening on " + options.host + ":" + std::to_string(port));
        server.Run();
        {
            std::lock_guard lock(stopMutex);
            stopping = true;
        }
        stopped.notify_all();
        // Run() also ends when the socket fails; wake the signal thread so it can be joined.
        pthread_kill(signalWaiter.native_handle(), SIGTERM);
        signalWaiter.join();
        sessionSweeper.join();
        Log("info", "stopped");
        return 0;
    } catch (const std::exception& e) {
        Log("error", e.what());
        return 1;
    }
}
