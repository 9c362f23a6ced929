#include "engine/platform/test_store.h"

#include <chrono>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "common/json_depth.h"
#include "common/secure_random.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/small_file.h"
#include "engine/platform/receipt_signing.h"

namespace pk::platform {

namespace {

using Json = nlohmann::ordered_json;

// A pending purchase is a receipt of a few kilobytes; many more than a player could leave
// unconsumed fit in this.
constexpr size_t kMaxPendingFileBytes = 4 << 20;

int64_t NowMilliseconds() {
    using namespace std::chrono;
    // Wall-clock time, because the receipt's date must mean something to another process; a steady
    // clock counts from an arbitrary start.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The derived public key is thrown away: what counts is whether PublicKeyOf returns without a
// runtime_error. Exceptions of other types pass through to the caller.
bool KeyReadable(const std::string& pem) {
    if (pem.empty()) return false;
    try {
        PublicKeyOf(pem);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

}  // namespace

TestStore::TestStore(Options options) : options_(std::move(options)) {}

TestStore::~TestStore() = default;

void TestStore::Initialize(StoreListener& listener, std::vector<ProductDefinition> definitions) {
    // Counts attempts, including those that fail below.
    ++initializeCount_;
    listener_ = &listener;
    if (!KeyReadable(options_.signingKeyPem)) {
        listener.OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
        return;
    }
    // Initialising again rebuilds the list, so pointers that WithID returned earlier are no longer
    // valid.
    products_.clear();
    bool any = false;
    for (const ProductDefinition& d : definitions) {
        Product p;
        p.id = p.storeSpecificId = d.id;
        for (const TestStoreProduct& sold : options_.products) {
            if (sold.id != d.id) continue;
            std::optional<Decimal> price = Decimal::Parse(sold.price);
            if (!price) break;  // a price the store cannot state is not for sale
            p.metadata = {sold.title, sold.priceString, sold.currency, *price};
            p.availableToPurchase = true;
        }
        any = any || p.availableToPurchase;
        // A product that is not for sale is listed too, so WithID finds it and InitiatePurchase
        // can refuse it with its own entry.
        products_.push_back(std::move(p));
    }
    if (!any) {
        listener.OnInitializeFailed(InitializationFailureReason::NoProductsAvailable);
        return;
    }
    // Needs products_ filled, because loaded purchases copy their title and price from there.
    LoadPending();
    listener.OnInitialized(*this);
    // Purchases not consumed in an earlier session come back, as the phone store does.
    std::deque<Product> again = pending_;
    // Walks a copy: Deliver may consume a purchase and erase it from pending_, which would
    // invalidate a loop over the deque itself.
    for (const Product& purchase : again)
        Deliver(purchase);
}

void TestStore::InitiatePurchase(const std::string& productId) {
    const Product* product = WithID(productId);
    if (!product || !product->availableToPurchase) {
        Product unknown;
        unknown.id = unknown.storeSpecificId = productId;
        listener_->OnPurchaseFailed(product ? *product : unknown,
                                    PurchaseFailureReason::ProductUnavailable);
        return;
    }
    // One question at a time: asked_ holds a single product, so a second request is refused, even
    // for the same product.
    if (asking_) {
        listener_->OnPurchaseFailed(*product, PurchaseFailureReason::ExistingPurchasePending);
        return;
    }
    // Set before the approver runs, because it may answer from inside the call, and Answer ignores
    // whatever does not match asking_ and asked_.
    asking_ = true;
    asked_ = productId;
    if (!approver) return;
    // alive_ goes away with the store, so an answer that comes later finds nothing to lock and
    // never touches this.
    std::weak_ptr<int> alive = alive_;
    approver(*product, [this, alive, productId](bool buy) {
        if (alive.lock()) Answer(productId, buy);
    });
}

bool TestStore::AnswerPurchase(bool buy) {
    if (!asking_) return false;
    Answer(asked_, buy);
    return true;
}

void TestStore::Answer(const std::string& productId, bool buy) {
    // Drops a repeated answer, and one for a product other than the one being asked about.
    if (!asking_ || asked_ != productId) return;
    // Cleared before the listener is called, so that its callback can start the next purchase.
    asking_ = false;
    const Product* product = WithID(productId);
    if (!product) return;
    if (!buy) {
        listener_->OnPurchaseFailed(*product, PurchaseFailureReason::UserCancelled);
        return;
    }
    pending_.push_back(MakePurchase(*product));
    // Saved before delivery: should the program end while the listener is still crediting, the
    // next run can load the purchase and deliver it again.
    SavePending();
    // Passes a copy, since confirming erases the element of pending_ while the listener or Deliver
    // may still be using the product.
    Deliver(Product(pending_.back()));
}

void TestStore::Deliver(const Product& purchase) {
    PurchaseEvent event{&purchase};
    if (listener_->ProcessPurchase(event) == PurchaseProcessingResult::Complete)
        ConfirmPendingPurchase(purchase);
}

void TestStore::ConfirmPendingPurchase(const Product& product) {
    // Matches by transaction, as several pending purchases may be of the same product. Without a
    // match nothing changes, so a second confirmation has no effect.
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->transactionID != product.transactionID) continue;
        consumed_.push_back(it->transactionID);
        pending_.erase(it);
        SavePending();
        return;
    }
}

const Product* TestStore::WithID(const std::string& productId) const {
    for (const Product& p : products_)
        if (p.id == productId) return &p;
    return nullptr;
}

Product TestStore::MakePurchase(const Product& product) const {
    std::string orderId = "GPA.TEST-" + SecureRandomHex(8);
    Json data = {
        {"orderId", orderId},      {"packageName", options_.packageName},
        {"productId", product.id}, {"purchaseTime", NowMilliseconds()},
        {"purchaseState", 0},      {"purchaseToken", SecureRandomHex(24)},
        {"quantity", 1},           {"acknowledged", false},
        {"testPurchase", true},
    };
    // The signature covers exactly these bytes. They therefore travel as a string inside the
    // payload; a nested object could be written out differently and no longer match.
    std::string json = data.dump();
    Json payload = {{"json", json}, {"signature", SignReceipt(options_.signingKeyPem, json)}};
    Json receipt = {
        {"Store", "GooglePlay"}, {"TransactionID", orderId}, {"Payload", payload.dump()}};
    Product purchase = product;
    purchase.receipt = receipt.dump();
    purchase.transactionID = orderId;
    return purchase;
}

// The file holds the receipts only; product details come from the price list.
void TestStore::LoadPending() {
    if (pendingLoaded_ || options_.pendingPath.empty()) return;
    pendingLoaded_ = true;
    SmallFile file = ReadSmallFile(options_.pendingPath, kMaxPendingFileBytes);
    if (file.status == SmallFile::Status::Missing) return;
    Json list = file.status == SmallFile::Status::Read ? ParseWithinDepth<Json>(file.body) : Json();
    if (!list.is_array()) {
        // Kept aside rather than written over: it may hold purchases still to be credited.
        std::string problem = file.problem.empty() ? "is damaged" : file.problem;
        std::error_code error;
        std::string aside = KeepAside(options_.pendingPath, error);
        pendingWritable_ = !aside.empty();
        log::Warning("test store: " + options_.pendingPath + " " + problem + "; " +
                     (aside.empty() ? "it cannot be moved aside (" + error.message() +
                                          "), so purchases are kept in memory only"
                                    : "kept as " + aside) +
                     " and left out");
        return;
    }
    for (const Json& entry : list) {
        if (!entry.is_object() || !entry.value("productId", Json()).is_string() ||
            !entry.value("transactionID", Json()).is_string() ||
            !entry.value("receipt", Json()).is_string())
            continue;
        Product purchase;
        purchase.id = purchase.storeSpecificId = entry["productId"].get<std::string>();
        if (const Product* product = WithID(purchase.id)) purchase = *product;
        purchase.transactionID = entry["transactionID"].get<std::string>();
        purchase.receipt = entry["receipt"].get<std::string>();
        pending_.push_back(std::move(purchase));
    }
}

void TestStore::SavePending() const {
    if (options_.pendingPath.empty() || !pendingWritable_) return;
    Json list = Json::array();
    for (const Product& p : pending_)
        list.push_back(
            {{"productId", p.id}, {"transactionID", p.transactionID}, {"receipt", p.receipt}});
    std::string problem;
    if (!WriteSmallFile(options_.pendingPath, list.dump(), problem))
        log::Warning("test store: " + options_.pendingPath + " " + problem);
}

}  // namespace pk::platform
