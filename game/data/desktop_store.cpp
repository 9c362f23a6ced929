#include "game/data/desktop_store.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/receipt_signing.h"
#include "game/data/test_purchase_dialog.h"

namespace pk::game {

std::string TestStoreKeyFromEnvironment() {
    const char* path = std::getenv(kTestStoreKeyVariable);
    if (!path || !*path) return {};
    std::ifstream file(path);
    std::string pem((std::istreambuf_iterator<char>(file)), {});
    // Reading through buffer iterators leaves the stream's state alone, so !file tells of a file
    // that did not open and pem.empty() of one that gave nothing.
    if (!file || pem.empty()) {
        log::Error(std::string(kTestStoreKeyVariable) + ": cannot read " + path +
                   "; the test store stays off");
        return {};
    }
    return pem;
}

std::vector<platform::TestStoreProduct> DesktopStoreProducts() {
    return {
        {"crystal.100", "보석 100개", "1200", "KRW", "₩1,200"},
        {"crystal.550", "보석 550개", "5900", "KRW", "₩5,900"},
        {"crystal.1200", "보석 1200개", "12000", "KRW", "₩12,000"},
        {"crystal.2500", "보석 2500개", "24000", "KRW", "₩24,000"},
    };
}

std::shared_ptr<platform::TestStore> MakeDesktopStore(const std::string& keyPem,
                                                      const std::string& pendingPath,
                                                      Template dialog) {
    platform::TestStore::Options options;
    options.signingKeyPem = keyPem;
    options.products = DesktopStoreProducts();
    options.pendingPath = pendingPath;
    auto store = std::make_shared<platform::TestStore>(std::move(options));
    // Runs at purchase time, so the engine is looked up then and dialog is held by value. Without
    // a dialog the answer is false; otherwise Ask takes over the callback.
    store->approver = [dialog](const platform::Product& product, std::function<void(bool)> answer) {
        Engine* engine = Engine::TryGet();
        GameObject* o = engine && dialog ? engine->Instantiate(dialog) : nullptr;
        auto* ask = o ? o->GetComponent<TestPurchaseDialog>() : nullptr;
        if (!ask) {
            log::Error("test store: no confirmation dialog; the purchase is cancelled");
            answer(false);
            return;
        }
        ask->Ask(product, std::move(answer));
    };
    return store;
}

}  // namespace pk::game
