#include "game/data/pending_payments.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "common/secure_random.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/small_file.h"
#include "engine/platform/persistent_storage.h"

namespace pk::game {
namespace {

constexpr size_t kMaxFileBytes = 1 << 20;

const char* KindName(ChargeFor::Kind kind) {
    return kind == ChargeFor::Kind::Gold ? "gold" : "randomBox";
}

template <class T>
T* Find(std::vector<T>& list, const std::string& requestId) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const T& p) { return p.requestId == requestId; });
    return it == list.end() ? nullptr : &*it;
}

}  // namespace

PendingCharge& PendingPayments::AddCharge(int price, ChargeFor buys) {
    charges_.push_back({account_, SecureRandomHex(16), price, std::move(buys)});
    Store();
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
    if (std::erase_if(charges_, [&](const PendingCharge& c) { return c.requestId == requestId; }))
        Store();
    std::erase_if(grants_, [&](const PendingGrant& g) { return g.requestId == requestId; });
}

std::vector<std::string> PendingPayments::TakeStoredCharges() {
    std::vector<std::string> taken;
    if (path_.empty()) return taken;
    std::vector<PendingCharge> stored;
    if (!read_) {
        read_ = true;
        if (!Read(stored)) return taken;
    } else {
        stored.swap(others_);
    }
    for (PendingCharge& c : stored) {
        bool ours = c.account == account_ && !charge(c.requestId);
        if (ours) taken.push_back(c.requestId);
        (ours ? charges_ : others_).push_back(std::move(c));
    }
    if (!taken.empty())
        log::Info("crystal charges left by the last run: " + std::to_string(taken.size()));
    return taken;
}

bool PendingPayments::Read(std::vector<PendingCharge>& out) {
    using Json = nlohmann::json;
    SmallFile file = ReadSmallFile(path_, kMaxFileBytes);
    if (file.status == SmallFile::Status::Missing) return true;
    Json list =
        file.status == SmallFile::Status::Read ? Json::parse(file.body, nullptr, false) : Json();
    if (list.is_array()) {
        for (const Json& e : list) {
            if (!e.is_object() || !e.value("account", Json()).is_string() ||
                !e.value("requestId", Json()).is_string() ||
                !e.value("price", Json()).is_number_integer() ||
                !e.value("buys", Json()).is_string())
                continue;
            PendingCharge c;
            c.account = e["account"].get<std::string>();
            c.requestId = e["requestId"].get<std::string>();
            c.price = e["price"].get<int>();
            bool gold = e["buys"] == "gold";
            c.buys.kind = gold ? ChargeFor::Kind::Gold : ChargeFor::Kind::RandomBox;
            c.buys.gold = gold ? e.value("gold", 0) : 0;
            out.push_back(std::move(c));
        }
        return true;
    }
    // Never written over: it may hold charges still to be finished.
    std::error_code error;
    std::string aside = KeepAside(path_, error);
    log::Warning("crystal charges: " + path_ + " " +
                 (file.problem.empty() ? "is damaged" : file.problem) + "; " +
                 (aside.empty() ? "it cannot be moved aside, so charges are kept in memory only"
                                : "kept as " + aside));
    if (aside.empty()) path_.clear();
    return false;
}

void PendingPayments::Store() {
    if (path_.empty()) return;
    // A file of an earlier run not read yet: its charges are taken in first, not written over.
    if (!read_) {
        read_ = true;
        std::vector<PendingCharge> stored;
        if (Read(stored))
            for (PendingCharge& c : stored)
                if (!charge(c.requestId)) others_.push_back(std::move(c));
        if (path_.empty()) return;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const auto* kept : {&others_, &charges_})
        for (const PendingCharge& c : *kept)
            list.push_back({{"account", c.account},
                            {"requestId", c.requestId},
                            {"price", c.price},
                            {"buys", KindName(c.buys.kind)},
                            {"gold", c.buys.gold}});
    std::string problem;
    if (!WriteSmallFile(path_, list.dump(), problem)) {
        log::Error("crystal charges: " + path_ + " " + problem);
        return;
    }
    // A browser keeps the data folder only when asked; a charge sent to a server must outlast
    // a killed tab, or its crystals are taken with nothing given.
    platform::MakeDataFolderStorage()->Flush({});
}

bool PendingPayments::onItsWay() const {
    return std::any_of(charges_.begin(), charges_.end(), [](auto& c) { return c.onItsWay; }) ||
           std::any_of(grants_.begin(), grants_.end(), [](auto& g) { return g.onItsWay; });
}

bool PendingPayments::grantWaiting() const {
    return std::any_of(grants_.begin(), grants_.end(), [](auto& g) { return !g.onItsWay; });
}

}  // namespace pk::game
