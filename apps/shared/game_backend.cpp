#include "apps/shared/game_backend.h"

#include <stdexcept>

#include "backend/client/client.h"
#include "backend/client/http_transport.h"
#include "backend/embedded/embedded_transport.h"
#include "backend/service/settings.h"
#include "engine/core/log.h"
#include "engine/platform/persistent_storage.h"
#include "engine/platform/receipt_signing.h"
#include "game/data/desktop_store.h"

namespace pk::app {
namespace {

backend::Settings EmbeddedSettings() {
    backend::Settings settings;
    try {
        settings = backend::Settings::FromEnvironment();
    } catch (const std::exception& e) {
        log::Error(std::string("backend settings: ") + e.what() + "; using the defaults");
    }
    // The desktop test store's receipts are this backend's to accept.
    TrustTestStoreKey(settings, game::TestStoreKeyFromEnvironment());
    return settings;
}

}  // namespace

std::unique_ptr<backend::Client> MakeGameBackend(MainThreadQueue& queue,
                                                 const std::string& serverUrl) {
    if (!serverUrl.empty()) {
        backend::HttpOptions options;
        options.url = serverUrl;
        return backend::Client::Http(options, queue);
    }
    backend::EmbeddedOptions options{backend::DefaultEmbeddedDatabasePath(),
                                     backend::FindContentDir(), EmbeddedSettings()};
#ifdef __EMSCRIPTEN__
    // A browser keeps the data folder only once it is copied to its persistent storage: an
    // answer is the game's only after that.
    static std::unique_ptr<platform::PersistentStorage> storage = platform::MakeDataFolderStorage();
    options.keep = [](std::function<void(bool)> kept) { storage->Flush(std::move(kept)); };
#endif
    return backend::MakeEmbeddedClient(options, queue);
}

std::function<std::unique_ptr<backend::Client>(MainThreadQueue&)> GameBackend(
    const std::string& serverUrl) {
    return [serverUrl](MainThreadQueue& queue) { return MakeGameBackend(queue, serverUrl); };
}

std::unique_ptr<backend::Client> MakeCareerBackend(const std::string& databasePath,
                                                   const std::string& contentDir,
                                                   std::function<int64_t()> clock,
                                                   MainThreadQueue& queue) {
    backend::EmbeddedOptions embedded;
    embedded.databasePath = databasePath;
    embedded.contentDir = contentDir.empty() ? backend::FindContentDir() : contentDir;
    embedded.clock = std::move(clock);
    return backend::MakeEmbeddedClient(embedded, queue);
}

void TrustTestStoreKey(backend::Settings& settings, const std::string& keyPem) {
    if (keyPem.empty() || !settings.storePublicKey.empty()) return;
    try {
        settings.storePublicKey = platform::PublicKeyOf(keyPem);
    } catch (const std::runtime_error& e) {
        log::Error(std::string("test store key: ") + e.what());
    }
}

}  // namespace pk::app
