#pragma once
// A store that runs inside the game: the desktop's store and the tests' stand-in for the
// phone's. It sells the products of its own price list, asks before every purchase, and writes
// receipts as the phone store does (purchase data signed with RSA and SHA-1), marked as test
// purchases and signed with a locally configured test key. A backend that holds the key's public
// half accepts them.
//
// Without a readable key the store never initialises (PurchasingUnavailable), as on a phone without
// the store. Purchases left pending are kept (in pendingPath, when set) and handed to the listener
// again after each initialisation. A pending file that cannot be read is kept aside (KeepAside),
// never written over; when it cannot be moved, purchases stay in memory only. Main thread only.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/store_billing.h"

namespace pk::platform {

// One product of the store's price list.
struct TestStoreProduct {
    std::string id;
    std::string title;        // "보석 100개"
    std::string price;        // decimal text in the currency: "1200", "1.99"
    std::string currency;     // ISO 4217: "KRW"
    std::string priceString;  // as shown: "₩1,200"
};

class TestStore : public StoreBilling, private StoreController {
  public:
    struct Options {
        std::string signingKeyPem;  // RSA private key in PEM; secret: never log it
        std::vector<TestStoreProduct> products;
        std::string pendingPath;  // file of unconsumed purchases; empty: kept in memory only
        std::string packageName = "com.pixelkeep.game";
    };
    // Asks whether to buy; answer(true) buys, answer(false) cancels. The answer may come later
    // (the confirmation dialog) and is ignored once the store is gone.
    using Approver = std::function<void(const Product& product, std::function<void(bool)> answer)>;

    explicit TestStore(Options options);
    ~TestStore() override;

    // Without an approver a purchase waits for AnswerPurchase (tests).
    Approver approver;

    void Initialize(StoreListener& listener, std::vector<ProductDefinition> products) override;

    // Answers the purchase that is waiting for its confirmation; false when none waits.
    bool AnswerPurchase(bool buy);
    bool purchaseWaiting() const { return asking_; }
    // Purchases not yet consumed, oldest first.
    const std::deque<Product>& pendingPurchases() const { return pending_; }
    // Transaction identifiers of consumed purchases, in order.
    const std::vector<std::string>& consumedTransactions() const { return consumed_; }
    int initializeCount() const { return initializeCount_; }

  private:
    void InitiatePurchase(const std::string& productId) override;
    void ConfirmPendingPurchase(const Product& product) override;
    const Product* WithID(const std::string& productId) const override;

    void Answer(const std::string& productId, bool buy);
    void Deliver(const Product& purchase);
    Product MakePurchase(const Product& product) const;
    void LoadPending();
    void SavePending() const;

    Options options_;
    StoreListener* listener_ = nullptr;
    std::vector<Product> products_;
    std::deque<Product> pending_;
    std::vector<std::string> consumed_;
    std::string asked_;  // the product waiting for its answer
    bool asking_ = false;
    bool pendingLoaded_ = false;
    bool pendingWritable_ = true;  // false: a file that could not be read nor moved aside is there
    int initializeCount_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace pk::platform
