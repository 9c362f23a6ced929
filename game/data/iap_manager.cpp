#include "game/data/iap_manager.h"

#include <algorithm>

#include <fmt/format.h>

#include "backend/client/client.h"
#include "common/secure_random.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/data/data_controller.h"
#include "game/data/google_purchase.h"
#include "game/data/refusal_text.h"

namespace pk::game {

// Shared by all managers and not owned. OnInitialized sets it, and a manager that registered with
// the store clears it when destroyed; one that did not leaves it alone.
platform::StoreController* IAPManager::m_StoreController = nullptr;

namespace {

backend::Client* Backend() {
    DataController* data = DataController::Instance.get();
    return data ? data->backend.get() : nullptr;
}

}  // namespace

bool IAPManager::IsInitialized() const {
    return m_StoreController && hasCatalog_;
}

void IAPManager::OnDestroy() {
    if (!listening_) return;
    // The store must not call a listener that is gone.
    m_StoreController = nullptr;
    store.reset();
}

void IAPManager::RefreshIAPItems() {
    backend::Client* client = Backend();
    if (!client) {
        log::Error("RefreshIAPItems: no backend");
        return;
    }
    Ref<IAPManager> self = this;
    client->GetCatalog(
        *this, {},
        [self](const backend::GetCatalogAnswer& answer) {
            if (!self) return;
            self->Catalog = answer.items;
            self->hasCatalog_ = true;
            self->InitializePurchasing();
        },
        [self](const backend::Error& error) {
            log::Error(error.Report());
            // Without the catalog the store never starts this run: read it again while the
            // backend cannot be reached.
            if (self && !self->hasCatalog_ && backend::OutcomeUnknown(error.code))
                self->Invoke("RefreshIAPItems", DataController::kSaveDelay, [self] {
                    if (self) self->RefreshIAPItems();
                });
        });
}

void IAPManager::InitializePurchasing() {
    // Once the controller is there, a later refresh replaces Catalog but does not register with
    // the store again.
    if (IsInitialized()) return;
    if (!store) {
        log::Error("InitializePurchasing: no store purchasing service");
        return;
    }
    std::vector<platform::ProductDefinition> products;
    for (const backend::CatalogItem& item : Catalog) {
        log::Info(fmt::format("{} - {}", item.itemId, item.prices.size()));
        products.push_back({item.itemId});
    }
    // Set before the call, because from then on the store holds a reference to this manager and
    // OnDestroy must undo that.
    listening_ = true;
    store->Initialize(*this, std::move(products));
}

// True says only that the request went to the store. The outcome arrives later, in ProcessPurchase
// or OnPurchaseFailed.
bool IAPManager::BuyProductID(const std::string& productId) {
    if (!IsInitialized()) {
        log::Error("IAP Service is not initialized!");
        return false;
    }
    log::Info(productId);
    m_StoreController->InitiatePurchase(productId);
    return true;
}

void IAPManager::OnInitialized(platform::StoreController& controller) {
    m_StoreController = &controller;
}

void IAPManager::OnInitializeFailed(platform::InitializationFailureReason reason) {
    log::Info(std::string("OnInitializeFailed InitializationFailureReason:") +
              platform::ReasonName(reason));
}

void IAPManager::OnPurchaseFailed(const platform::Product& product,
                                  platform::PurchaseFailureReason reason) {
    log::Info(fmt::format("OnPurchaseFailed: FAIL. Product: '{}', PurchaseFailureReason: {}",
                          product.storeSpecificId, platform::ReasonName(reason)));
}

platform::PurchaseProcessingResult IAPManager::ProcessPurchase(
    const platform::PurchaseEvent& event) {
    using Result = platform::PurchaseProcessingResult;
    // Not consumed before it can be validated: the store hands it over again.
    if (!IsInitialized()) return Result::Pending;
    const platform::Product* product = event.purchasedProduct;
    if (!product) {
        log::Warning("Attempted to process purchase with unknown product. Ignoring");
        return Result::Complete;
    }
    if (product->receipt.empty()) {
        log::Warning("Attempted to process purchase with no receipt: ignoring");
        return Result::Complete;
    }
    log::Info("Processing transaction: " + product->transactionID);
    std::optional<GooglePurchase> receipt = GooglePurchase::FromJson(product->receipt);
    if (!receipt) {
        // No backend could ever accept it: consumed, like a forged receipt.
        log::Info("Validation failed: the store's receipt cannot be read");
        return Result::Complete;
    }
    if (!Backend()) {
        log::Info("Validation failed: no backend; the purchase waits");
        return Result::Pending;
    }
    SendValidation(*product, *receipt);
    // Confirmed to the store once the backend has answered.
    return Result::Pending;
}

void IAPManager::SendValidation(const platform::Product& product, const GooglePurchase& receipt) {
    backend::Client* client = Backend();
    if (!client || !validating_.insert(product.transactionID).second) return;
    backend::ValidateReceiptRequest request;
    request.currencyCode = product.metadata.isoCurrencyCode;
    request.purchasePrice = product.metadata.localizedPrice.HundredthsTruncated();
    request.receiptJson = receipt.payloadData.json;
    request.signature = receipt.payloadData.signature;
    Ref<IAPManager> self = this;
    client->ValidateReceipt(
        *this, request,
        [self, product](const backend::ValidateReceiptAnswer&) {
            if (self) self->OnValidated(product);
        },
        [self, product](const backend::Error& error) {
            if (self) self->OnValidationFailed(product, error);
        });
}

void IAPManager::RetryValidations() {
    for (const auto& [transaction, product] : std::map(awaiting_))
        if (std::optional<GooglePurchase> receipt = GooglePurchase::FromJson(product.receipt))
            SendValidation(product, *receipt);
}

void IAPManager::OnValidated(const platform::Product& product) {
    validating_.erase(product.transactionID);
    awaiting_.erase(product.transactionID);
    log::Info("Validation successful!");
    if (m_StoreController) m_StoreController->ConfirmPendingPurchase(product);
    if (DataController* data = DataController::Instance.get()) data->LoadGold();
}

void IAPManager::OnValidationFailed(const platform::Product& product, const backend::Error& error) {
    validating_.erase(product.transactionID);
    log::Info("Validation failed: " + error.Report());
    if (RefusedForGood(error)) {
        awaiting_.erase(product.transactionID);
        if (m_StoreController) m_StoreController->ConfirmPendingPurchase(product);
        return;
    }
    // Still pending in the store: sent again in this run, not only at the next start.
    awaiting_[product.transactionID] = product;
    if (!retrying_) {
        retrying_ = true;
        Ref<IAPManager> self = this;
        InvokeRepeating("RetryValidations", kValidationRetrySeconds, kValidationRetrySeconds,
                        [self] {
                            if (self) self->RetryValidations();
                        });
    }
}

bool IAPManager::RefusedForGood(const backend::Error& error) {
    using backend::ErrorCode;
    switch (error.code) {
        case ErrorCode::InvalidParameters:
        case ErrorCode::ItemNotFound:
        case ErrorCode::InvalidReceipt:
        case ErrorCode::DuplicatePurchase:
        case ErrorCode::PurchaseNotCompleted:
        case ErrorCode::ReceiptForAnotherApp:
            return true;
        default:
            return false;
    }
}

void DataController::BuyCrystal(const std::string& itemID) {
    if (iAPManager) iAPManager->BuyProductID(itemID);
}

void DataController::AddReward(const std::string& productID, int amount) {
    if (!backend) {
        log::Error("AddReward: no backend client");
        return;
    }
    ++crystalMoves_;
    SendReward(payments_.AddGrant(productID, amount).requestId);
}

void DataController::SendReward(const std::string& requestId) {
    PendingGrant* due = payments_.grant(requestId);
    if (!due || due->onItsWay || !backend) return;
    due->onItsWay = true;
    bool firstTry = due->tries++ == 0;
    int amount = due->crystal;
    backend->PurchaseItem(
        *this, {due->productID, "GD", 0, requestId},
        [this, requestId, amount](const backend::PurchaseItemAnswer&) {
            crystal += amount;
            PaymentSettled(requestId);
        },
        [this, requestId, firstTry](const backend::Error& error) {
            log::Info("AddReward " + error.Report());
            // A grant whose answer was lost is sent again under its id: paid once at most.
            bool retry = backend::OutcomeUnknown(error.code);
            if (PendingGrant* g = payments_.grant(requestId); g && retry)
                g->onItsWay = false;
            else
                PaymentSettled(requestId);
            // A retry that fails again says nothing more.
            if (firstTry || !retry) MakeFloatingText(RefusalText(error.code));
        });
}

void DataController::RetryRewards() {
    if (!payments_.grantWaiting()) {
        rewardTimer_ = 0;
        return;
    }
    rewardTimer_ += engine().time.unscaledDeltaTime;
    if (rewardTimer_ <= kSaveDelay) return;
    rewardTimer_ = 0;
    for (const PendingGrant& g : std::vector<PendingGrant>(payments_.grants()))
        if (!g.onItsWay) SendReward(g.requestId);
}

bool DataController::rewardOnItsWay() const {
    const auto& grants = payments_.grants();
    return std::any_of(grants.begin(), grants.end(),
                       [](const PendingGrant& g) { return g.onItsWay; });
}

}  // namespace pk::game
