#pragma once
// The store of a desktop run: the test store with the game's price list, asking with the
// in-game confirmation dialog. Its receipts are signed with the test key of the file named by
// PIXELKEEP_TEST_STORE_KEY_FILE (an RSA private key in PEM); without one the store stays off and
// purchases fail as they do before the store is ready.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/template.h"
#include "engine/platform/test_store.h"

namespace pk::game {

constexpr const char* kTestStoreKeyVariable = "PIXELKEEP_TEST_STORE_KEY_FILE";

// The key's PEM from the file the variable names; empty when it is unset or unreadable (logged).
std::string TestStoreKeyFromEnvironment();

// The products the test store sells, with their prices in won.
std::vector<platform::TestStoreProduct> DesktopStoreProducts();

// The test store signing with keyPem, keeping unconsumed purchases in the file pendingPath,
// asking with a copy of dialog (a TestPurchaseDialog on its root) in the current scene.
std::shared_ptr<platform::TestStore> MakeDesktopStore(const std::string& keyPem,
                                                      const std::string& pendingPath,
                                                      Template dialog);

}  // namespace pk::game
