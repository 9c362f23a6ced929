/*
 * Holds prices as exact decimals and names the store's failure reasons. A Decimal is an integer of
 * all its digits plus a count of those after the point, so "4.99" is 499 with scale 2 and no
 * binary rounding occurs.
 */
#include "engine/platform/store_billing.h"

#include <limits>

namespace pk::platform {

namespace {
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
}  // namespace

std::optional<Decimal> Decimal::Parse(std::string_view text) {
    Decimal d;
    bool point = false;
    int whole = 0;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        // Tests before multiplying, since signed overflow is undefined. Appending 7 to
        // 922337203685477580 just reaches the maximum and passes; appending 8 is refused.
        if (d.digits_ > (kMax - (c - '0')) / 10) return std::nullopt;
        d.digits_ = d.digits_ * 10 + (c - '0');
        (point ? d.scale_ : whole) += 1;
    }
    // Digits are needed before the point, and after it if there is one: "", ".5" and "5." all
    // fail.
    if (whole == 0 || (point && d.scale_ == 0)) return std::nullopt;
    return d;
}

int64_t Decimal::HundredthsTruncated() const {
    int64_t value = digits_;
    // Extra places are cut, not rounded: 1.999 is 1999 with scale 3 and gives 199. Fewer places
    // are filled up below, so "5" gives 500, and a value too large for that stops at the maximum.
    for (int s = scale_; s > 2; --s)
        value /= 10;
    for (int s = scale_; s < 2; ++s) {
        if (value > kMax / 10) return kMax;
        value *= 10;
    }
    return value;
}

std::string Decimal::ToString() const {
    std::string digits = std::to_string(digits_);
    if (scale_ == 0) return digits;
    // Leading zeros are not stored, so they are put back: 0.05 is 5 with scale 2, padded to "005"
    // before the point goes in.
    if (int(digits.size()) <= scale_) digits.insert(0, size_t(scale_ + 1) - digits.size(), '0');
    digits.insert(digits.size() - size_t(scale_), 1, '.');
    return digits;
}

const char* ReasonName(InitializationFailureReason reason) {
    switch (reason) {
        case InitializationFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case InitializationFailureReason::NoProductsAvailable:
            return "NoProductsAvailable";
        case InitializationFailureReason::AppNotKnown:
            return "AppNotKnown";
    }
    return "Unknown";
}

const char* ReasonName(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending:
            return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable:
            return "ProductUnavailable";
        case PurchaseFailureReason::SignatureInvalid:
            return "SignatureInvalid";
        case PurchaseFailureReason::UserCancelled:
            return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined:
            return "PaymentDeclined";
        case PurchaseFailureReason::DuplicateTransaction:
            return "DuplicateTransaction";
        case PurchaseFailureReason::Unknown:
            return "Unknown";
    }
    return "Unknown";
}

}  // namespace pk::platform
