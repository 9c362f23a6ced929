#include "backend/client/embedded_transport.h"

#include <filesystem>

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

class EmbeddedTransport : public Transport {
  public:
    // Members are built in declaration order, so the options and the empty backend exist before
    // the worker can start Open.
    explicit EmbeddedTransport(EmbeddedOptions options)
        : options_(std::move(options)), work_(1, [this] { Open(); }) {}

    // The worker (and with it the backend) ends before the members it uses.
    ~EmbeddedTransport() override = default;

    void Send(std::string path, std::string sessionToken, std::string body,
              std::function<void(Reply)> done) override {
        work_.Post([this, path = std::move(path), token = std::move(sessionToken),
                    body = std::move(body), done = std::move(done)](bool cancelled) {
            // A cancelled task still calls done, which lets the client report the failure and
            // lower its count of open calls. It does not touch the dispatcher.
            if (cancelled) {
                done(Dispatcher::ErrorReply(
                    Error::Make(ErrorCode::ServiceUnavailable, "the backend client was closed")));
            } else if (!dispatcher_) {
                done(
                    Dispatcher::ErrorReply(Error::Make(ErrorCode::ServiceUnavailable, openError_)));
            } else {
                done(dispatcher_->Handle(path, token, "", body));
            }
        });
    }

  private:
    // The service refers to the store, so it is declared second and destroyed first. The
    // dispatcher, declared after this struct, goes before both.
    struct Backend {
        std::unique_ptr<Store> store;
        std::unique_ptr<Service> service;
    };

    // On the worker thread, before the first call.
    void Open() {
        try {
            namespace fs = std::filesystem;
            fs::path db(options_.databasePath);
            // A bare file name has no parent folder, so there is nothing to create.
            if (db.has_parent_path()) fs::create_directories(db.parent_path());
            backend_.store = OpenStore("sqlite:" + options_.databasePath, 1);
            std::string seeded = SeedIfEmpty(*backend_.store, options_.contentDir);
            if (!seeded.empty()) log::Info("backend: " + seeded);
            backend_.service =
                std::make_unique<Service>(*backend_.store, options_.settings, options_.clock);
            // Set last, after seeding: Send takes a non-null dispatcher as the sign that every
            // earlier step succeeded.
            dispatcher_ = std::make_unique<Dispatcher>(
                *backend_.service, [](const std::string& line) { log::Error("backend: " + line); });
        } catch (const std::exception& e) {
            // Kept for the calls to come, since an exception on the worker has no caller to reach.
            openError_ = "the local game data cannot be opened: " + std::string(e.what());
            log::Error("backend: " + openError_);
        }
    }

    EmbeddedOptions options_;
    Backend backend_;
    std::unique_ptr<Dispatcher> dispatcher_;
    std::string openError_;
    WorkQueue work_;  // last: its threads stop first
};

}  // namespace

std::unique_ptr<Transport> MakeEmbeddedTransport(const EmbeddedOptions& options) {
    return std::make_unique<EmbeddedTransport>(options);
}

std::string DefaultEmbeddedDatabasePath() {
    return DataPath("backend.sqlite");
}

std::string FindContentDir() {
    return FindContent().folder;
}

}  // namespace pk::backend
