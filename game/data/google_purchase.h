#pragma once
// The phone store's receipt as the store purchasing service hands it over: the outer record
// names the store and the transaction and carries the store's own receipt as JSON text in
// "Payload", whose "json" (the purchase data) and "signature" go to the backend unchanged.
#include <optional>
#include <string>

namespace pk::game {

struct PayloadData {
    std::string json;
    std::string signature;

    // Nothing when the text is not a JSON object with the string members "json" and
    // "signature".
    static std::optional<PayloadData> FromJson(const std::string& text);
};

struct GooglePurchase {
    std::string Store;
    std::string TransactionID;
    std::string Payload;
    PayloadData payloadData;  // read from Payload

    // Nothing when the text or its Payload cannot be read.
    static std::optional<GooglePurchase> FromJson(const std::string& text);
};

}  // namespace pk::game
