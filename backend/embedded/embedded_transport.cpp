#include "backend/embedded/embedded_transport.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "backend/api/json.h"
#include "backend/client/work_queue.h"
#include "backend/service/content.h"
#include "backend/service/dispatcher.h"
#include "backend/service/service.h"
#include "backend/store/store.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace pk::backend {
namespace {

std::unique_ptr<WorkQueue> MakeWork(const EmbeddedOptions& options, MainThreadQueue& frames,
                                    std::function<void()> open) {
    if (options.mainThreadBudget)
        return std::make_unique<WorkQueue>(frames, *options.mainThreadBudget, std::move(open));
    return std::make_unique<WorkQueue>(1, std::move(open));
}

class EmbeddedTransport : public Transport {
  public:
    EmbeddedTransport(EmbeddedOptions options, MainThreadQueue& frames)
        : options_(std::move(options)),
          frames_(frames),
          work_(MakeWork(options_, frames, [this] { Open(); })) {}

    // The worker (and with it the backend) ends before the members it uses; answers still
    // waiting to be kept fail, as their outcome is unknown.
    ~EmbeddedTransport() override {
        work_.reset();
        std::map<int, Waiting> left;
        {
            std::lock_guard lock(waitingMutex_);
            left.swap(waiting_);
        }
        for (auto& [id, w] : left)
            w.done(Dispatcher::ErrorReply(
                Error::Make(ErrorCode::ServiceUnavailable, "the backend client was closed")));
    }

    void Send(std::string path, std::string sessionToken, std::string body,
              std::function<void(Reply)> done) override {
        if (options_.keep) done = KeptFirst(std::move(done));
        work_->Post([this, path = std::move(path), token = std::move(sessionToken),
                     body = std::move(body), done = std::move(done)](bool cancelled) {
            if (cancelled) {
                done(Dispatcher::ErrorReply(
                    Error::Make(ErrorCode::ServiceUnavailable, "the backend client was closed")));
            } else if (!dispatcher_) {
                done(Dispatcher::ErrorReply(
                    Error::Make(ErrorCode::LocalDataUnavailable, openError_)));
            } else {
                done(dispatcher_->Handle(path, token, "", body));
            }
        });
    }

  private:
    // An answer waits for the data folder to keep what its call wrote. Any thread.
    std::function<void(Reply)> KeptFirst(std::function<void(Reply)> done) {
        return [this, done = std::move(done)](Reply reply) {
            int id;
            {
                std::lock_guard lock(waitingMutex_);
                id = ++lastWaiting_;
                waiting_.emplace(id, Waiting{done, std::move(reply)});
            }
            frames_.Post([this, id, alive = std::weak_ptr<bool>(alive_)] {
                if (!alive.lock()) return;
                options_.keep([this, id, alive](bool kept) {
                    if (alive.lock()) Kept(id, kept);
                });
            });
        };
    }

    // Main thread.
    void Kept(int id, bool kept) {
        std::optional<Waiting> w;
        {
            std::lock_guard lock(waitingMutex_);
            auto it = waiting_.find(id);
            if (it == waiting_.end()) return;
            w = std::move(it->second);
            waiting_.erase(it);
        }
        if (kept)
            w->done(std::move(w->reply));
        else
            w->done(Dispatcher::ErrorReply(
                Error::Make(ErrorCode::ServiceUnavailable,
                            "the game data could not be kept in this device's storage")));
    }

    struct Waiting {
        std::function<void(Reply)> done;
        Reply reply;
    };
    std::mutex waitingMutex_;
    std::map<int, Waiting> waiting_;
    int lastWaiting_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    struct Backend {
        std::unique_ptr<Store> store;
        std::unique_ptr<Service> service;
    };

    // On the worker thread, before the first call.
    void Open() {
        try {
            namespace fs = std::filesystem;
            fs::path db(options_.databasePath);
            if (db.has_parent_path()) fs::create_directories(db.parent_path());
            backend_.store = OpenStore("sqlite:" + options_.databasePath, 1, options_.databaseWait);
            std::string seeded = SeedIfEmpty(*backend_.store, options_.contentDir);
            if (!seeded.empty()) log::Info("backend: " + seeded);
            backend_.service =
                std::make_unique<Service>(*backend_.store, options_.settings, options_.clock);
            dispatcher_ = std::make_unique<Dispatcher>(
                *backend_.service, [](const std::string& line) { log::Error("backend: " + line); });
        } catch (const std::exception& e) {
            openError_ =
                "the local game data cannot be opened: " + options_.databasePath + ": " + e.what();
            log::Error("backend: " + openError_);
        }
    }

    EmbeddedOptions options_;
    Backend backend_;
    std::unique_ptr<Dispatcher> dispatcher_;
    std::string openError_;
    MainThreadQueue& frames_;
    std::unique_ptr<WorkQueue> work_;  // last: its threads stop first
};

}  // namespace

std::unique_ptr<Transport> MakeEmbeddedTransport(const EmbeddedOptions& options,
                                                 MainThreadQueue& frames) {
    return std::make_unique<EmbeddedTransport>(options, frames);
}

std::string DefaultEmbeddedDatabasePath() {
    return DataPath("backend.sqlite");
}

std::string FindContentDir() {
    return FindContent().folder;
}

std::unique_ptr<Client> MakeEmbeddedClient(const EmbeddedOptions& options, MainThreadQueue& queue) {
    return std::make_unique<Client>(MakeEmbeddedTransport(options, queue), queue,
                                    options.settings.titleId);
}

}  // namespace pk::backend
