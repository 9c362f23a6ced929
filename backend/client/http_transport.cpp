#include "backend/client/http_transport.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "backend/api/json.h"
#include "backend/client/work_queue.h"

namespace pk::backend {
namespace {

using Clock = std::chrono::steady_clock;

// Status 0 is no HTTP status and fails Reply::ok(), so the client decodes the body as an error.
Reply Failure(ErrorCode code, const std::string& message) {
    return Reply{0, ToJson(Error::Make(code, message)).dump()};
}

// Stops calls that run past their deadline. The read time-out holds for each read only, so a
// server that sends a byte now and then would hold a call, and the worker running it, for
// ever.
class Deadlines {
  public:
    Deadlines() : thread_([this] { Loop(); }) {}
    ~Deadlines() {
        {
            // Set under the mutex, so the loop cannot test the flag, miss the wake-up and then
            // sleep through the join.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    // The watchdog keeps only a pointer: the client must stay alive until Unwatch. Each call gets
    // a new ticket, since one client is watched again and again.
    int Watch(httplib::Client& client, Clock::time_point deadline) {
        std::lock_guard lock(mutex_);
        int ticket = ++lastTicket_;
        watched_[ticket] = {&client, deadline, false};
        // The new deadline may be earlier than the one the loop sleeps towards, so it has to work
        // out its wait again.
        wake_.notify_all();
        return ticket;
    }
    // Once this returns the client is not stopped any more; true when it was.
    bool Unwatch(int ticket) {
        // The loop calls stop() while holding this mutex. A stop is therefore either complete and
        // recorded here, or cannot happen any more and hit the connection's next request.
        std::lock_guard lock(mutex_);
        auto it = watched_.find(ticket);
        bool stopped = it != watched_.end() && it->second.stopped;
        watched_.erase(it);
        return stopped;
    }

  private:
    struct Watched {
        httplib::Client* client;
        Clock::time_point deadline;
        bool stopped;
    };

    // Each round stops what is overdue and sleeps until the nearest remaining deadline. With
    // deadlines 20 s and 35 s away it wakes at 20, stops the first, then sleeps until 35. An early
    // wake-up only costs another round.
    void Loop() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            Clock::time_point now = Clock::now(), next = Clock::time_point::max();
            for (auto& [ticket, w] : watched_) {
                // A stopped entry stays until its call unwatches it; skipping it avoids a second
                // stop.
                if (w.stopped) continue;
                if (w.deadline <= now) {
                    w.stopped = true;
                    w.client->stop();  // the blocked read returns with an error
                } else {
                    next = std::min(next, w.deadline);
                }
            }
            // No deadline is pending, so only Watch or the destructor needs to wake the loop.
            if (next == Clock::time_point::max())
                wake_.wait(lock);
            else
                wake_.wait_until(lock, next);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<int, Watched> watched_;
    int lastTicket_ = 0;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts when the rest is ready
};

class HttpTransport : public Transport {
  public:
    // A thread count of 0 or less becomes 1, since calls need a worker to run them.
    explicit HttpTransport(HttpOptions options)
        : options_(std::move(options)), work_(options_.threads < 1 ? 1 : options_.threads) {}

    void Send(std::string path, std::string sessionToken, std::string body,
              std::function<void(Reply)> done) override {
        work_.Post([this, path = std::move(path), token = std::move(sessionToken),
                    body = std::move(body), done = std::move(done)](bool cancelled) {
            if (cancelled) {
                done(Failure(ErrorCode::ConnectionFailed, "the backend client was closed"));
                return;
            }
            done(Call(path, token, body));
        });
    }

  private:
    Reply Call(const std::string& path, const std::string& token, const std::string& body) {
        // One connection per worker thread, kept alive between calls.
        thread_local std::unique_ptr<httplib::Client> client;
        thread_local const HttpTransport* owner = nullptr;
        if (!client || owner != this) {
            client = std::make_unique<httplib::Client>(options_.url);
            client->set_connection_timeout(options_.connectTimeout);
            client->set_read_timeout(options_.timeout);
            client->set_write_timeout(options_.timeout);
            client->set_keep_alive(true);
            client->set_tcp_nodelay(true);
            owner = this;
        }
        if (!client->is_valid()) {
            return Failure(ErrorCode::ConnectionFailed,
                           "the game server address is not valid: " + options_.url);
        }
        httplib::Request request;
        request.method = "POST";
        request.path = path;
        request.headers.emplace("Content-Type", "application/json");
        if (!token.empty()) request.headers.emplace(std::string(op::kSessionHeader), token);
        request.body = body;
        std::string answer;
        bool tooLarge = false;
        request.content_receiver = [&](const char* data, size_t size, uint64_t, uint64_t) {
            if (answer.size() + size > kMaxAnswerBytes) {
                tooLarge = true;
                return false;
            }
            answer.append(data, size);
            return true;
        };
        std::chrono::milliseconds limit = options_.connectTimeout + options_.timeout;
        int ticket = deadlines_.Watch(*client, Clock::now() + limit);
        httplib::Result result = client->send(request);
        bool late = deadlines_.Unwatch(ticket);
        if (!result) {
            std::string why = httplib::to_string(result.error());
            client.reset();  // a fresh connection for the next call
            if (tooLarge) {
                return Failure(ErrorCode::BadAnswer,
                               "the game server's answer is too large (more than " +
                                   std::to_string(kMaxAnswerBytes >> 20) + " MB)");
            }
            if (late) {
                return Failure(ErrorCode::ConnectionFailed, "no answer from the game server at " +
                                                                options_.url + " within " +
                                                                LimitText(limit));
            }
            return Failure(ErrorCode::ConnectionFailed,
                           "cannot reach the game server at " + options_.url + " (" + why + ")");
        }
        return Reply{result->status, std::move(answer)};
    }

    HttpOptions options_;
    Deadlines deadlines_;
    WorkQueue work_;  // last: its workers end before what they use
};

}  // namespace

std::unique_ptr<Transport> MakeHttpTransport(const HttpOptions& options) {
    return std::make_unique<HttpTransport>(options);
}

}  // namespace pk::backend
