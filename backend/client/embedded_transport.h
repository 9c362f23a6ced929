#pragma once
#include <memory>
#include <string>

#include "backend/client/transport.h"
#include "backend/service/service.h"
#include "backend/service/settings.h"

namespace pk::backend {

struct EmbeddedOptions {
    std::string databasePath;  // SQLite file, created with its folder when missing
    std::string contentDir;    // seeds a database without title data and catalog
    Settings settings;         // as the server's (Settings::FromEnvironment())
    // Unix seconds for the backend's time rules (reward pacing); empty: the system clock. A
    // simulator that plays faster than real time gives its own play clock. Called on the
    // backend's worker thread.
    Service::Clock clock;
};

// The service in this process, on one worker thread, over a SQLite file. Calls go through the
// same dispatcher as the server's, so they are checked the same way. When the database cannot
// be opened every call fails with ServiceUnavailable and the reason.
std::unique_ptr<Transport> MakeEmbeddedTransport(const EmbeddedOptions& options);

// $XDG_DATA_HOME/pixelkeep/backend.sqlite (else ~/.local/share/pixelkeep/...; the engine's
// data folder).
std::string DefaultEmbeddedDatabasePath();
// The content folder FindContent (backend/service/content.h) finds; "" when there is none.
std::string FindContentDir();

}  // namespace pk::backend
