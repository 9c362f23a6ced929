#pragma once
// Connects the store purchasing service with the backend. After every login it reads the
// backend's catalog and registers each item as a consumable store product; as the store's
// listener it turns each completed store purchase into a receipt validation on the backend.
//
// A store purchase stays pending in the store until the backend has validated it or refused it
// for good (a forged or unknown receipt). A validation lost on the way (no connection, a server
// error) leaves it pending, and the store hands it over again at its next initialisation; the
// backend credits each order once, so sending it again is safe. One manager lives for the run,
// on the data controller's object. Main thread only.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backend/api/types.h"
#include "engine/core/component.h"
#include "engine/platform/store_billing.h"

namespace pk::backend {
struct Error;
}

namespace pk::game {

struct GooglePurchase;

class IAPManager : public Component, public platform::StoreListener {
  public:
    // Handed over by the store when its initialisation succeeds; shared by every manager.
    static platform::StoreController* m_StoreController;

    // Scene-set: the store purchasing service of this platform.
    std::shared_ptr<platform::StoreBilling> store;

    // Both the store controller and the catalog are present.
    bool IsInitialized() const;
    const std::vector<backend::CatalogItem>& catalog() const { return Catalog; }

    // After every successful sign-in: reads the catalog, then initialises the store once.
    void RefreshIAPItems();
    void InitializePurchasing();
    // Starts a store purchase; before the store is ready it logs the error
    // "IAP Service is not initialized!" and returns false.
    bool BuyProductID(const std::string& productId);

    // Store listener.
    void OnInitialized(platform::StoreController& controller) override;
    void OnInitializeFailed(platform::InitializationFailureReason reason) override;
    platform::PurchaseProcessingResult ProcessPurchase(
        const platform::PurchaseEvent& event) override;
    void OnPurchaseFailed(const platform::Product& product,
                          platform::PurchaseFailureReason reason) override;

    // Whether the backend's refusal is final (the purchase is then consumed uncredited) rather
    // than a failure on the way (the purchase waits for the next initialisation).
    static bool RefusedForGood(const backend::Error& error);

    // How often a validation lost on the way is sent again while the game runs.
    static constexpr float kValidationRetrySeconds = 30;

  protected:
    void OnDestroy() override;

  private:
    void SendValidation(const platform::Product& product, const GooglePurchase& receipt);
    void RetryValidations();
    void OnValidated(const platform::Product& product);
    void OnValidationFailed(const platform::Product& product, const backend::Error& error);

    std::vector<backend::CatalogItem> Catalog;
    bool hasCatalog_ = false;
    bool listening_ = false;  // this manager is the store's listener
    // Transactions whose validation is on its way: a second delivery does not send another.
    std::set<std::string> validating_;
    // Purchases whose validation was lost on the way, by transaction: sent again every
    // kValidationRetrySeconds until the backend answers.
    std::map<std::string, platform::Product> awaiting_;
    bool retrying_ = false;
};

}  // namespace pk::game
