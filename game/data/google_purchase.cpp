/*
 * Unwraps a purchase receipt that is JSON within JSON: the outer object holds Payload as a string,
 * and that string is parsed again for the purchase data and its signature. A required member that
 * is missing or not a string gives nothing instead of an exception.
 */
#include "game/data/google_purchase.h"

#include <nlohmann/json.hpp>

#include "common/json_depth.h"

namespace pk::game {

namespace {

// The string member `name` of an object, or nothing.
std::optional<std::string> Member(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

std::optional<PayloadData> PayloadData::FromJson(const std::string& text) {
    nlohmann::json j = ParseWithinDepth<nlohmann::json>(text);
    if (!j.is_object()) return std::nullopt;
    auto json = Member(j, "json");
    auto signature = Member(j, "signature");
    if (!json || !signature) return std::nullopt;
    return PayloadData{*json, *signature};
}

std::optional<GooglePurchase> GooglePurchase::FromJson(const std::string& text) {
    nlohmann::json j = ParseWithinDepth<nlohmann::json>(text);
    if (!j.is_object()) return std::nullopt;
    auto payload = Member(j, "Payload");
    if (!payload) return std::nullopt;
    auto data = PayloadData::FromJson(*payload);
    if (!data) return std::nullopt;
    // Store and TransactionID may be missing and then become empty; only an unreadable payload
    // refuses the receipt.
    return GooglePurchase{Member(j, "Store").value_or(""), Member(j, "TransactionID").value_or(""),
                          *payload, *data};
}

}  // namespace pk::game
