#pragma once
// The phone's store purchasing service (Google Play billing), as the game sees it.
//
//   store.Initialize(listener, {{"crystal.100"}, {"crystal.550"}});
//   // later: listener.OnInitialized(controller) or listener.OnInitializeFailed(reason)
//   controller.InitiatePurchase("crystal.100");
//   // later: listener.ProcessPurchase(event) or listener.OnPurchaseFailed(product, reason)
//
// A purchase that ProcessPurchase reports Pending stays unconsumed in the store until the game
// calls ConfirmPendingPurchase; the store hands every such purchase to ProcessPurchase again
// after its next initialisation (also in a later run). Every call and callback happens on the
// main thread. The listener and the controller must outlive each other's use.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pk::platform {

// A decimal number as the store states prices: digits with an optional fraction, kept exact.
class Decimal {
  public:
    Decimal() = default;
    // "1.99", "1200", "0.5"; nullopt for anything else (signs, exponents, empty parts).
    static std::optional<Decimal> Parse(std::string_view text);
    // The value times 100 with any further fraction dropped: 1.99 -> 199, 1200 -> 120000.
    // Saturates at the largest int64.
    int64_t HundredthsTruncated() const;
    std::string ToString() const;

  private:
    int64_t digits_ = 0;  // all digits as one integer
    int scale_ = 0;       // how many of them follow the point
};

struct ProductMetadata {
    std::string localizedTitle;
    std::string localizedPriceString;  // "₩1,200", for showing
    std::string isoCurrencyCode;       // ISO 4217
    Decimal localizedPrice;
};

struct Product {
    std::string id;               // the game's product identifier
    std::string storeSpecificId;  // the store's own identifier of the product
    ProductMetadata metadata;
    bool availableToPurchase = false;
    // Set on a purchased product: the store's receipt (JSON with "Store", "TransactionID" and
    // "Payload") and the purchase's transaction identifier.
    std::string receipt;
    std::string transactionID;
};

struct ProductDefinition {
    std::string id;  // registered as a consumable product
};

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown,
};
const char* ReasonName(InitializationFailureReason reason);
const char* ReasonName(PurchaseFailureReason reason);

enum class PurchaseProcessingResult { Complete, Pending };

struct PurchaseEvent {
    const Product* purchasedProduct = nullptr;  // may be null for an unknown product
};

class StoreController {
  public:
    virtual ~StoreController() = default;
    virtual void InitiatePurchase(const std::string& productId) = 0;
    // Consumes a purchase that ProcessPurchase left pending; its transaction identifier picks it.
    virtual void ConfirmPendingPurchase(const Product& product) = 0;
    // The registered product of this identifier, or null.
    virtual const Product* WithID(const std::string& productId) const = 0;
};

class StoreListener {
  public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized(StoreController& controller) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEvent& event) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

class StoreBilling {
  public:
    virtual ~StoreBilling() = default;
    virtual void Initialize(StoreListener& listener, std::vector<ProductDefinition> products) = 0;
};

}  // namespace pk::platform
