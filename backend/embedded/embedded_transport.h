#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backend/client/client.h"
#include "backend/client/transport.h"
#include "backend/service/service.h"
#include "backend/service/settings.h"
#include "backend/store/store.h"
#include "engine/core/main_thread_queue.h"

namespace pk::backend {

struct EmbeddedOptions {
    std::string databasePath;  // SQLite file, created with its folder when missing
    std::string contentDir;    // seeds a database without title data and catalog
    Settings settings;         // as the server's (Settings::FromEnvironment())
    // Unix seconds for the backend's time rules (reward pacing); empty: the system clock. A
    // simulator that plays faster than real time gives its own play clock. Called on the
    // backend's worker thread.
    Service::Clock clock;
    // Set: the backend runs on the main thread from the frame loop, for about this long a frame
    // (a call always runs whole); so it does in a build without threads (the browser). Empty: a
    // worker thread of its own.
#ifdef __EMSCRIPTEN__
    std::optional<std::chrono::microseconds> mainThreadBudget = std::chrono::milliseconds(4);
#else
    std::optional<std::chrono::microseconds> mainThreadBudget;
#endif
    // Where the data folder must be told to keep what was written (a browser's copy to its
    // persistent storage): called on the main thread after each answered call, which is handed
    // on only when `kept` runs, then as it was if true, else as a ServiceUnavailable failure
    // whose outcome is unknown. Empty: answers go on at once (a desktop's disk keeps a commit).
    using Keep = std::function<void(std::function<void(bool kept)> kept)>;
    Keep keep;
    // How long a write waits for the file held by another process before it fails.
    std::chrono::milliseconds databaseWait = kSqliteBusyTimeout;
};

// The service in this process, over a SQLite file: on one worker thread, or on the main thread
// through `frames` (see mainThreadBudget). Calls go through the same dispatcher as the
// server's, so they are checked the same way. When the database cannot be opened every call
// fails with LocalDataUnavailable, its path and the reason; the file is left as it is.
std::unique_ptr<Transport> MakeEmbeddedTransport(const EmbeddedOptions& options,
                                                 MainThreadQueue& frames);

// A client of the service in this process (the transport above).
std::unique_ptr<Client> MakeEmbeddedClient(const EmbeddedOptions& options, MainThreadQueue& queue);

// $XDG_DATA_HOME/pixelkeep/backend.sqlite (else ~/.local/share/pixelkeep/...; the engine's
// data folder).
std::string DefaultEmbeddedDatabasePath();
// The content folder FindContent (backend/service/content.h) finds; "" when there is none.
std::string FindContentDir();

}  // namespace pk::backend
