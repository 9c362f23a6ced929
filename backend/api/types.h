#pragma once
// Request and answer of every backend operation. The client sends these, the server reads
// them; both convert through backend/api/json.h, which also checks types, sizes and ranges.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pk::backend {

// Member order matters to the game (its unit dictionary is an insertion-ordered map), so every
// JSON value the backend stores or hands back keeps the order it arrived in.
using Json = nlohmann::ordered_json;

// The only entity type: one entity per account, holding the player's stored objects.
inline constexpr const char* kPlayerEntityType = "title_player_account";

struct EntityKey {
    std::string id;
    std::string type = kPlayerEntityType;
};

// --- Logins: each creates the account when createAccount is set and it does not exist yet.

struct LoginOptions {
    std::string titleId;
    bool createAccount = true;
    bool getDisplayName = true;  // the answer carries the account's display name, if it has one
};
struct LoginWithCustomIdRequest : LoginOptions {
    std::string customId;
};
struct LoginWithDeviceIdRequest : LoginOptions {
    std::string deviceId;
};
// authCode: a server authorisation code from the platform games sign-in service.
struct LoginWithGamesAuthCodeRequest : LoginOptions {
    std::string authCode;
};
struct LoginAnswer {
    std::string accountId;
    std::string sessionToken;      // secret: never log it
    int64_t sessionExpiresAt = 0;  // Unix seconds
    EntityKey entity;
    bool newlyCreated = false;
    std::optional<std::string> displayName;  // absent for an account that has none yet
};

// --- Account

struct UpdateDisplayNameRequest {
    std::string displayName;
};
struct UpdateDisplayNameAnswer {
    std::string displayName;  // as stored
};

// --- Stored objects of the caller's entity

struct StoredObject {
    std::string name;
    Json data;
};
struct GetObjectsRequest {
    EntityKey entity;
};
struct GetObjectsAnswer {
    EntityKey entity;
    std::map<std::string, Json> objects;
};
// Written in one transaction; each object replaces the stored object of its name whole.
struct SetObjectsRequest {
    EntityKey entity;
    std::vector<StoredObject> objects;
};
struct SetObjectsAnswer {};

// --- Player statistics

struct Statistic {
    std::string name;
    int32_t value = 0;
};
struct GetStatisticsRequest {
    std::vector<std::string> names;  // empty: every statistic of the player
};
struct GetStatisticsAnswer {
    std::vector<Statistic> statistics;  // only those the player has, in the order asked for
};
struct UpdateStatisticsRequest {
    std::vector<Statistic> statistics;
};
struct UpdateStatisticsAnswer {};

// --- Currency

struct GetInventoryRequest {};
// Catalog items grant currency and are used up at once, so the inventory is the balances.
struct GetInventoryAnswer {
    std::map<std::string, int64_t> currencies;
};
// requestId: a random token the caller makes once per purchase and sends again with every
// retry of it. The backend keeps it with the account: the same id subtracts once and answers
// every retry with the first answer, so a retry after a lost answer is safe. Empty: none.
struct SubtractCurrencyRequest {
    std::string currency;
    int64_t amount = 0;
    std::string requestId;
};
struct SubtractCurrencyAnswer {
    std::string currency;
    int64_t balance = 0;
};

// --- Title data and catalog

struct GetTitleDataRequest {
    std::vector<std::string> keys;  // empty: all keys
};
struct GetTitleDataAnswer {
    std::map<std::string, std::string> data;
};
struct CatalogItem {
    std::string itemId;
    std::string displayName;
    std::map<std::string, int64_t> prices;  // virtual currency code -> price
    std::map<std::string, int64_t> grants;  // what buying it credits: currency code -> amount
};
struct GetCatalogRequest {};
struct GetCatalogAnswer {
    std::vector<CatalogItem> items;
};

// --- Purchases

// The price must equal the catalog's price of the item in that currency. requestId works as
// SubtractCurrency's: the same id buys once and every retry gets the first answer; an id first
// used for another item is refused. Empty: every call buys.
struct PurchaseItemRequest {
    std::string itemId;
    std::string currency;
    int64_t price = 0;
    std::string requestId;
};
struct PurchaseItemAnswer {
    std::string itemId;
    std::map<std::string, int64_t> balances;  // new balances of every currency it changed
};
// A phone store purchase: the store's purchase data (JSON text, passed on unchanged) and its
// signature (base64, RSA with SHA-1 over exactly that text).
struct ValidateReceiptRequest {
    std::string currencyCode;   // ISO 4217, as the store reports the price
    int64_t purchasePrice = 0;  // in hundredths of the currency
    std::string receiptJson;
    std::string signature;  // secret enough: never log it
};
struct ValidateReceiptAnswer {
    std::string orderId;
    std::string productId;
    bool credited = false;  // false when this order had already been credited to the caller
    std::map<std::string, int64_t> balances;
};

// --- Operator calls (need the operator key)

struct SetTitleDataRequest {
    std::map<std::string, std::string> data;
    bool replaceAll = false;  // true: keys not listed are removed
};
struct SetCatalogRequest {
    std::vector<CatalogItem> items;  // replaces the whole catalog, in this order
};
struct GetPlayerRequest {
    std::string accountId;
};
struct PlayerInfo {
    std::string accountId;
    EntityKey entity;
    std::optional<std::string> displayName;
    int64_t createdAt = 0;
    std::vector<std::string> logins;  // login kinds: "custom", "device", "games"
    std::map<std::string, int64_t> currencies;
    std::vector<Statistic> statistics;
    std::map<std::string, int64_t> objectSizes;  // stored object name -> bytes
};
struct GrantCurrencyRequest {
    std::string accountId;
    std::string currency;
    int64_t amount = 0;
};
struct GrantCurrencyAnswer {
    std::string currency;
    int64_t balance = 0;
};
struct EmptyAnswer {};

}  // namespace pk::backend
