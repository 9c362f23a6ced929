#include "game/data/pending_payments.h"

#include <algorithm>

#include "common/secure_random.h"

namespace pk::game {
namespace {

template <class T>
T* Find(std::vector<T>& list, const std::string& requestId) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const T& p) { return p.requestId == requestId; });
    return it == list.end() ? nullptr : &*it;
}

}  // namespace

PendingCharge& PendingPayments::AddCharge(int price, ChargeFor buys) {
    charges_.push_back({SecureRandomHex(16), price, std::move(buys)});
    return charges_.back();
}

PendingGrant& PendingPayments::AddGrant(std::string productID, int crystal) {
    grants_.push_back({SecureRandomHex(16), std::move(productID), crystal});
    return grants_.back();
}

PendingCharge* PendingPayments::charge(const std::string& requestId) {
    return Find(charges_, requestId);
}

PendingGrant* PendingPayments::grant(const std::string& requestId) {
    return Find(grants_, requestId);
}

void PendingPayments::Settle(const std::string& requestId) {
    std::erase_if(charges_, [&](const PendingCharge& c) { return c.requestId == requestId; });
    std::erase_if(grants_, [&](const PendingGrant& g) { return g.requestId == requestId; });
}

bool PendingPayments::onItsWay() const {
    return std::any_of(charges_.begin(), charges_.end(), [](auto& c) { return c.onItsWay; }) ||
           std::any_of(grants_.begin(), grants_.end(), [](auto& g) { return g.onItsWay; });
}

bool PendingPayments::grantWaiting() const {
    return std::any_of(grants_.begin(), grants_.end(), [](auto& g) { return !g.onItsWay; });
}

}  // namespace pk::game
