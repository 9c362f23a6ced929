#pragma once
// The game's backend as the programs make it and hand it to the game (LaunchOptions::backend):
// the game's own code knows only the client, never the service, the store or a database.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pk {
class MainThreadQueue;
}
namespace pk::backend {
class Client;
struct Settings;
}  // namespace pk::backend

namespace pk::app {

// The client of a run of the game: over HTTP to serverUrl, or (empty) the embedded backend
// over backend.sqlite in the data folder, seeded from the content the backend finds itself,
// with the server settings of the environment and the desktop test store's key.
std::unique_ptr<backend::Client> MakeGameBackend(MainThreadQueue& queue,
                                                 const std::string& serverUrl);

// MakeGameBackend for serverUrl, as a maker the game calls when it needs the client.
std::function<std::unique_ptr<backend::Client>(MainThreadQueue&)> GameBackend(
    const std::string& serverUrl);

// A career's embedded backend (game/campaign/campaign.h, CareerBackendMaker).
std::unique_ptr<backend::Client> MakeCareerBackend(const std::string& databasePath,
                                                   const std::string& contentDir,
                                                   std::function<int64_t()> clock,
                                                   MainThreadQueue& queue);

// Lets the embedded backend check the test store's receipts: when it has no store key of its
// own, it trusts the test key's public half. An unreadable key is logged and changes nothing.
void TrustTestStoreKey(backend::Settings& settings, const std::string& keyPem);

}  // namespace pk::app
