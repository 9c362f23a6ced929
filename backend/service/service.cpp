#include "backend/service/service.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <ctime>

#include "backend/api/json.h"
#include "backend/service/name_rules.h"
#include "backend/service/receipt_verifier.h"
#include "backend/store/random_id.h"
#include "common/games_auth_code.h"
#include "common/hex.h"

namespace pk::backend {
namespace {

// Enough for an operator who mistypes; far too few to guess a key.
constexpr int64_t kWrongOperatorKeysPerMinute = 10;
// The longest a wrong key's answer is held back; a connection held that long costs a socket.
constexpr int64_t kMaxWrongKeyDelayMs = 30000;

// Real money is paid through the phone store, never from a balance.
constexpr const char* kRealMoney = "RM";

// Gives 64 hex digits for the 32-byte digest. Session tokens and sign-in codes pass through here,
// so the store receives their hashes and not the values themselves.
std::string Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    return ToHex(digest, length);
}

// Matches the form Login hands out: lower-case hex, 64 digits. Anything else is refused before it
// costs a hash and a look-up in the store.
bool IsSessionToken(std::string_view token) {
    if (token.size() != 64) return false;
    for (char c : token) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

[[noreturn]] void Fail(ErrorCode code, const std::string& message) {
    throw ApiError(code, message);
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Battle rewards are bought for 0 as "crystalreward." followed by the minutes survived.
constexpr std::string_view kRewardPrefix = "crystalreward.";
// A battle minute at the fastest play speed (3x): no account earns a reward minute faster.
// The reward budget fills at that pace and holds three whole battles, so a reward that lands
// late does not crowd out the next one.
constexpr int64_t kRewardSecondsPerMinute = 20;
constexpr int64_t kRewardBudgetMinutes = 30;

// The minutes a battle reward item stands for; 0 for any other item.
int64_t RewardMinutes(std::string_view itemId) {
    // On a shorter id substr returns what there is, so the comparison just fails. Once it has
    // matched, the id is at least as long as the prefix and the next substr cannot throw.
    if (itemId.substr(0, kRewardPrefix.size()) != kRewardPrefix) return 0;
    std::string_view digits = itemId.substr(kRewardPrefix.size());
    // Six digits allow at most 999999 minutes, so neither the sum below nor the later
    // multiplication by 20 seconds can overflow.
    if (digits.empty() || digits.size() > 6) return 0;
    int64_t minutes = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        // For "crystalreward.15" minutes goes 1, then 1 * 10 + 5 = 15. A suffix of "0" gives 0, so
        // that item is treated like one that is no reward.
        minutes = minutes * 10 + (c - '0');
    }
    return minutes;
}

// used: what a request id stands for in this operation ("subtraction", "item").
void FailCurrency(const CurrencyResult& result, const std::string& used) {
    if (result.status == CurrencyResult::Status::TooSoon) {
        Fail(ErrorCode::RewardTooSoon,
             "the account's battle rewards are ahead of its play: this one needs " +
                 std::to_string(result.waitSeconds) + " s more");
    }
    if (result.status == CurrencyResult::Status::IdReused) {
        Fail(ErrorCode::InvalidParameters,
             "this requestId was used for another " + used + "; make a new one per purchase");
    }
    if (result.status == CurrencyResult::Status::InsufficientFunds) {
        Fail(ErrorCode::InsufficientFunds, "the balance of " + result.currency + " is too low");
    }
    Fail(ErrorCode::BalanceLimitExceeded, "the balance of " + result.currency + " would exceed " +
                                              std::to_string(limits::kMaxAmount));
}

// The order key of a store purchase: its order id, or the purchase token for test purchases,
// which carry none.
std::string OrderKey(const Json& receipt) {
    // The order matters: orderId wins, and purchaseToken is read only when orderId is absent,
    // empty or not a string.
    for (const char* key : {"orderId", "purchaseToken"}) {
        auto it = receipt.find(key);
        if (it != receipt.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
            const auto& value = it->get_ref<const std::string&>();
            // The value becomes the key of the stored receipt and is returned to the caller, so
            // its length and characters are bounded first. A malformed orderId is refused here and
            // does not fall back to purchaseToken.
            if (value.size() > 256 || !IsValidUtf8(value) || HasControlCharacter(value)) {
                Fail(ErrorCode::InvalidReceipt,
                     std::string("the receipt's ") + key + " is not a valid identifier");
            }
            return value;
        }
    }
    Fail(ErrorCode::InvalidReceipt, "the receipt has no orderId");
}

}  // namespace

Service::Service(Store& store, Settings settings, Clock clock)
    : store_(store),
      settings_(std::move(settings)),
      clock_(std::move(clock)),
      logins_(settings_.loginsPerMinute),
      newAccounts_(settings_.newAccountsPerMinute),
      wrongOperatorKeys_(kWrongOperatorKeysPerMinute) {
    if (!clock_) clock_ = [] { return static_cast<int64_t>(std::time(nullptr)); };
    if (!settings_.storePublicKey.empty()) {
        receipts_ = std::make_unique<ReceiptVerifier>(settings_.storePublicKey);
    }
    StoreNameLooks();
}

// Names stored before looks were compared get theirs, the oldest account first; a later name
// with a look an older one has keeps its name, and the look stays with the older owner.
void Service::StoreNameLooks() {
    for (;;) {
        auto names = store_.NamesWithoutSkeleton(500);
        for (auto& [accountId, name] : names) {
            std::string look = NameSkeleton(name);
            if (!store_.SetNameSkeleton(accountId, look)) {
                store_.SetNameSkeleton(accountId, look + "#" + accountId);
            }
        }
        if (names.size() < 500) return;
    }
}

// Defined here, where ReceiptVerifier is a complete type, as deleting it through the unique_ptr
// requires.
Service::~Service() = default;

// --- Logins

LoginAnswer Service::Login(const LoginOptions& options, const std::string& kind,
                           const std::string& identifier, std::string_view clientAddress,
                           const std::function<void()>& useOnce) {
    if (!logins_.Allow(clientAddress, NowMs())) {
        Fail(ErrorCode::TooManyRequests, "too many logins from this address; wait a minute");
    }
    if (options.titleId != settings_.titleId) {
        Fail(ErrorCode::InvalidTitleId,
             "this server does not serve the title " + Quoted(options.titleId));
    }
    int64_t now = clock_();
    std::optional<AccountRecord> account = store_.FindAccountByLogin(kind, identifier);
    bool created = false;
    if (!account) {
        if (!options.createAccount) {
            Fail(ErrorCode::AccountNotFound, "no account has this login; ask to create one");
        }
        if (!newAccounts_.Allow(clientAddress, NowMs())) {
            Fail(ErrorCode::TooManyRequests,
                 "too many new accounts from this address; wait a minute");
        }
        // Nothing can refuse the login from here on.
        if (useOnce) useOnce();
        account = store_.CreateAccount(NewAccount{RandomHex(8), RandomHex(8), kind, identifier,
                                                  settings_.startingBalances, now});
        created = account.has_value();
        // Another request created it between our look-up and our insert.
        if (!account) account = store_.FindAccountByLogin(kind, identifier);
        if (!account) Fail(ErrorCode::InternalError, "the account could not be created");
    } else if (useOnce) {
        useOnce();
    }
    std::string token = RandomHex(32);
    int64_t expiresAt = now + settings_.sessionLifetimeSeconds;
    store_.CreateSession(Sha256Hex(token), account->accountId, expiresAt,
                         settings_.maxSessionsPerAccount);

    LoginAnswer answer;
    answer.accountId = account->accountId;
    answer.sessionToken = token;
    answer.sessionExpiresAt = expiresAt;
    answer.entity = EntityKey{account->entityId, kPlayerEntityType};
    answer.newlyCreated = created;
    if (options.getDisplayName) answer.displayName = account->displayName;
    return answer;
}

LoginAnswer Service::LoginWithCustomId(const LoginWithCustomIdRequest& request,
                                       std::string_view clientAddress) {
    // The kind goes into the look-up together with the identifier, so the three login methods
    // share Login while each names its own sort of identifier.
    return Login(request, "custom", request.customId, clientAddress);
}

LoginAnswer Service::LoginWithDeviceId(const LoginWithDeviceIdRequest& request,
                                       std::string_view clientAddress) {
    return Login(request, "device", request.deviceId, clientAddress);
}

LoginAnswer Service::LoginWithGamesAuthCode(const LoginWithGamesAuthCodeRequest& request,
                                            std::string_view clientAddress) {
    if (settings_.gamesSignInKey.size() < kMinGamesKeyBytes) {
        Fail(ErrorCode::FeatureDisabled,
             "games sign-in is not set up on this server (no games sign-in key)");
    }
    auto playerId = VerifyGamesAuthCode(settings_.gamesSignInKey, request.authCode, clock_());
    if (!playerId) {
        Fail(ErrorCode::InvalidAuthCode,
             "the games sign-in authorisation code is not valid or has expired; sign in again");
    }
    // The code is spent only by a login that nothing else refuses: a login refused for its
    // title or its rate leaves the player's code good for the next try.
    return Login(request, "games", *playerId, clientAddress, [&] {
        if (!store_.UseAuthCodeOnce(Sha256Hex(request.authCode),
                                    clock_() + kMaxGamesCodeLifetime)) {
            Fail(ErrorCode::InvalidAuthCode,
                 "the games sign-in authorisation code has been used already; sign in again");
        }
    });
}

Caller Service::Authenticate(std::string_view sessionToken) {
    if (sessionToken.empty()) Fail(ErrorCode::NotAuthenticated, "no session token; log in first");
    if (!IsSessionToken(sessionToken)) {
        Fail(ErrorCode::NotAuthenticated, "the session token is not valid; log in again");
    }
    auto session = store_.FindSession(Sha256Hex(sessionToken));
    if (!session) Fail(ErrorCode::NotAuthenticated, "unknown session; log in again");
    // The end time itself is already too late: a session that expires at 1000 works at 999 and is
    // refused at 1000.
    if (session->expiresAt <= clock_()) {
        Fail(ErrorCode::NotAuthenticated, "the session has expired; log in again");
    }
    // Both ids are needed later: balances, statistics and the display name go by account, stored
    // objects by entity.
    return Caller{session->accountId, session->entityId};
}

// --- Account

UpdateDisplayNameAnswer Service::UpdateDisplayName(const Caller& caller,
                                                   const UpdateDisplayNameRequest& request) {
    DisplayName name = CheckDisplayName(request.displayName);
    if (!store_.SetDisplayName(caller.accountId, name.text, name.key, name.skeleton)) {
        Fail(ErrorCode::NameNotAvailable, "the display name " + Quoted(name.text) + " is taken");
    }
    return UpdateDisplayNameAnswer{name.text};
}

// --- Stored objects

void Service::CheckOwnEntity(const Caller& caller, const EntityKey& entity) const {
    // The object methods call this first and then pass caller.entityId to the store, so the entity
    // in the request can only confirm the caller's own and never select another.
    if (entity.type != kPlayerEntityType) {
        Fail(ErrorCode::InvalidParameters, "entity.type must be " + Quoted(kPlayerEntityType));
    }
    if (entity.id != caller.entityId) {
        Fail(ErrorCode::NotAuthorized, "this entity belongs to another player");
    }
}

GetObjectsAnswer Service::GetObjects(const Caller& caller, const GetObjectsRequest& request) {
    CheckOwnEntity(caller, request.entity);
    GetObjectsAnswer answer{request.entity, {}};
    for (auto& [name, text] : store_.GetObjects(caller.entityId)) {
        // With exceptions off, bad text gives a discarded value instead of throwing. SetObjects
        // stores only text made by dump(), so a failure here is the server's fault and is reported
        // as InternalError.
        Json data = Json::parse(text, nullptr, false);
        if (data.is_discarded()) Fail(ErrorCode::InternalError, "a stored object is damaged");
        answer.objects[name] = std::move(data);
    }
    return answer;
}

SetObjectsAnswer Service::SetObjects(const Caller& caller, const SetObjectsRequest& request) {
    CheckOwnEntity(caller, request.entity);
    std::vector<std::pair<std::string, std::string>> objects;
    for (const StoredObject& o : request.objects)
        objects.emplace_back(o.name, o.data.dump());
    // The limit on the number of objects is checked by the store, and false means it would be
    // passed.
    if (!store_.SetObjects(caller.entityId, objects, limits::kObjectsPerEntity, clock_())) {
        Fail(
            ErrorCode::InvalidParameters,
            "an entity can hold at most " + std::to_string(limits::kObjectsPerEntity) + " objects");
    }
    return {};
}

// --- Statistics

GetStatisticsAnswer Service::GetStatistics(const Caller& caller,
                                           const GetStatisticsRequest& request) {
    std::vector<Statistic> all = store_.GetStatistics(caller.accountId);
    if (request.names.empty()) return {all};
    GetStatisticsAnswer answer;
    // The answer follows the order of the request, not of the store. A name the player has no
    // statistic for is left out without an error, and a name asked for twice appears twice.
    for (const std::string& name : request.names) {
        for (const Statistic& s : all) {
            if (s.name == name) answer.statistics.push_back(s);
        }
    }
    return answer;
}

UpdateStatisticsAnswer Service::UpdateStatistics(const Caller& caller,
                                                 const UpdateStatisticsRequest& request) {
    // As with objects, the store enforces the limit and false is its only refusal handled here.
    if (!store_.UpdateStatistics(caller.accountId, request.statistics,
                                 limits::kStatisticsPerAccount)) {
        Fail(ErrorCode::InvalidParameters, "a player can have at most " +
                                               std::to_string(limits::kStatisticsPerAccount) +
                                               " statistics");
    }
    return {};
}

// --- Currency

GetInventoryAnswer Service::GetInventory(const Caller& caller, const GetInventoryRequest&) {
    return {store_.GetBalances(caller.accountId)};
}

SubtractCurrencyAnswer Service::SubtractCurrency(const Caller& caller,
                                                 const SubtractCurrencyRequest& request) {
    CurrencyResult result =
        request.requestId.empty()
            ? store_.ApplyCurrencyChanges(caller.accountId, {{request.currency, -request.amount}},
                                          "subtract", limits::kMaxAmount, clock_())
            : store_.SubtractOnce(caller.accountId, request.requestId, request.currency,
                                  request.amount, "subtract " + request.requestId, clock_());
    if (result.status != CurrencyResult::Status::Ok) FailCurrency(result, "subtraction");
    return {request.currency, result.balances[request.currency]};
}

// --- Title data and catalog

GetTitleDataAnswer Service::GetTitleData(const Caller&, const GetTitleDataRequest& request) {
    std::map<std::string, std::string> all = store_.GetTitleData();
    if (request.keys.empty()) return {all};
    GetTitleDataAnswer answer;
    for (const std::string& key : request.keys) {
        // Unknown keys are left out without an error, so a caller must compare the answer with
        // what it asked for.
        if (auto it = all.find(key); it != all.end()) answer.data[key] = it->second;
    }
    return answer;
}

GetCatalogAnswer Service::GetCatalog(const Caller&, const GetCatalogRequest&) {
    return {store_.GetCatalog()};
}

// --- Purchases

PurchaseItemAnswer Service::PurchaseItem(const Caller& caller, const PurchaseItemRequest& request) {
    if (request.currency == kRealMoney) {
        Fail(ErrorCode::InvalidParameters,
             "real-money prices are paid through the store, not from a balance");
    }
    auto item = store_.FindCatalogItem(request.itemId);
    if (!item) Fail(ErrorCode::ItemNotFound, "the catalog has no item " + Quoted(request.itemId));
    auto price = item->prices.find(request.currency);
    if (price == item->prices.end()) {
        Fail(ErrorCode::WrongPrice,
             "the item " + Quoted(item->itemId) + " is not sold for " + request.currency);
    }
    if (price->second != request.price) {
        Fail(ErrorCode::WrongPrice, "the item " + Quoted(item->itemId) + " costs " +
                                        std::to_string(price->second) + " " + request.currency +
                                        ", not " + std::to_string(request.price));
    }
    std::vector<CurrencyChange> changes{{request.currency, -request.price}};
    for (auto& [code, amount] : item->grants)
        changes.push_back({code, amount});
    PurchaseWrite write;
    write.accountId = caller.accountId;
    write.requestId = request.requestId;
    write.itemId = item->itemId;
    write.changes = std::move(changes);
    write.reason = "purchase " + item->itemId;
    if (!request.requestId.empty()) write.reason += " " + request.requestId;
    write.maxBalance = limits::kMaxAmount;
    write.now = clock_();
    write.rewardSeconds = RewardMinutes(item->itemId) * kRewardSecondsPerMinute;
    write.budgetCapSeconds = kRewardBudgetMinutes * kRewardSecondsPerMinute;
    if (write.rewardSeconds > write.budgetCapSeconds) {
        Fail(ErrorCode::RewardTooSoon, "a battle reward of more than " +
                                           std::to_string(kRewardBudgetMinutes) +
                                           " minutes is never granted");
    }
    CurrencyResult result = store_.ApplyPurchase(write);
    if (result.status != CurrencyResult::Status::Ok) FailCurrency(result, "item");
    return {item->itemId, result.balances};
}

ValidateReceiptAnswer Service::ValidateReceipt(const Caller& caller,
                                               const ValidateReceiptRequest& request) {
    if (!receipts_) {
        Fail(ErrorCode::FeatureDisabled,
             "store purchases cannot be checked on this server (no store public key)");
    }
    if (!receipts_->Verify(request.receiptJson, request.signature)) {
        Fail(ErrorCode::InvalidReceipt, "the receipt's signature does not verify");
    }
    Json receipt = Json::parse(request.receiptJson, nullptr, false);
    if (!receipt.is_object()) Fail(ErrorCode::InvalidReceipt, "the receipt is not a JSON object");
    std::string orderId = OrderKey(receipt);
    auto product = receipt.find("productId");
    if (product == receipt.end() || !product->is_string()) {
        Fail(ErrorCode::InvalidReceipt, "the receipt has no productId");
    }
    auto package = receipt.find("packageName");
    if (package == receipt.end() || !package->is_string() ||
        package->get_ref<const std::string&>() != settings_.storePackageName) {
        Fail(ErrorCode::ReceiptForAnotherApp,
             "the receipt is not for this game's package " + Quoted(settings_.storePackageName));
    }
    // Google Play: 0 purchased, 1 cancelled, 2 pending. Only a purchase paid for is credited.
    auto state = receipt.find("purchaseState");
    if (state == receipt.end()) {
        Fail(ErrorCode::PurchaseNotCompleted, "the receipt has no purchaseState");
    }
    if (!(state->is_number_integer() && state->get<int64_t>() == 0)) {
        Fail(ErrorCode::PurchaseNotCompleted,
             "the purchase is cancelled or still pending (its purchaseState is not 0)");
    }
    std::string productId = product->get<std::string>();
    auto item = store_.FindCatalogItem(productId);
    if (!item) {
        Fail(ErrorCode::ItemNotFound,
             "the receipt's product " + Quoted(productId) + " is not in the catalog");
    }
    std::vector<CurrencyChange> grants;
    for (auto& [code, amount] : item->grants)
        grants.push_back({code, amount});
    ReceiptResult result =
        store_.CreditReceipt(ReceiptRecord{orderId, caller.accountId, productId,
                                           request.currencyCode, request.purchasePrice, clock_()},
                             grants, limits::kMaxAmount);
    ValidateReceiptAnswer answer{orderId, productId, false, {}};
    switch (result.status) {
        case ReceiptResult::Status::Credited:
            answer.credited = true;
            answer.balances = result.balances;
            break;
        case ReceiptResult::Status::AlreadyCredited:
            answer.balances = store_.GetBalances(caller.accountId);
            break;
        case ReceiptResult::Status::OwnedByOtherAccount:
            Fail(ErrorCode::DuplicatePurchase,
                 "this store order has already been credited to another account");
        case ReceiptResult::Status::OverLimit:
            Fail(ErrorCode::BalanceLimitExceeded,
                 "the purchase would take a balance past " + std::to_string(limits::kMaxAmount));
    }
    return answer;
}

// --- Operator calls

void Service::CheckOperatorKey(std::string_view key, std::string_view clientAddress) {
    if (settings_.operatorKey.size() < kMinOperatorKeyBytes) {
        Fail(ErrorCode::FeatureDisabled,
             "operator calls are off on this server (no operator key of at least " +
                 std::to_string(kMinOperatorKeyBytes) + " bytes)");
    }
    if (key.size() != settings_.operatorKey.size() ||
        CRYPTO_memcmp(key.data(), settings_.operatorKey.data(), key.size()) != 0) {
        // Wrong keys past the allowance are answered ever later, one after another; the right
        // key is answered at once, whatever others sent from the same address (behind a load
        // balancer that is every player).
        throw ApiError(ErrorCode::NotAuthorized, "wrong or missing operator key")
            .DelayAnswer(
                wrongOperatorKeys_.TakeWithDelay(clientAddress, NowMs(), kMaxWrongKeyDelayMs));
    }
}

EmptyAnswer Service::SetTitleData(const SetTitleDataRequest& request) {
    // With replaceAll false the store is asked to keep the keys the request does not name; seeding
    // from a file passes true.
    store_.SetTitleData(request.data, request.replaceAll);
    return {};
}

EmptyAnswer Service::SetCatalog(const SetCatalogRequest& request) {
    store_.SetCatalog(request.items);
    return {};
}

PlayerInfo Service::GetPlayer(const GetPlayerRequest& request) {
    auto account = store_.FindAccount(request.accountId);
    // Must come before the calls below, which use the ids of the account found.
    if (!account) Fail(ErrorCode::AccountNotFound, "no account " + Quoted(request.accountId));
    PlayerInfo info;
    info.accountId = account->accountId;
    info.entity = EntityKey{account->entityId, kPlayerEntityType};
    info.displayName = account->displayName;
    info.createdAt = account->createdAt;
    info.logins = store_.LoginKinds(account->accountId);
    info.currencies = store_.GetBalances(account->accountId);
    info.statistics = store_.GetStatistics(account->accountId);
    // Objects belong to the entity, so this takes entityId where the calls above take accountId.
    info.objectSizes = store_.ObjectSizes(account->entityId);
    return info;
}

GrantCurrencyAnswer Service::GrantCurrency(const GrantCurrencyRequest& request) {
    if (!store_.FindAccount(request.accountId)) {
        Fail(ErrorCode::AccountNotFound, "no account " + Quoted(request.accountId));
    }
    CurrencyResult result =
        store_.ApplyCurrencyChanges(request.accountId, {{request.currency, request.amount}},
                                    "operator grant", limits::kMaxAmount, clock_());
    if (result.status != CurrencyResult::Status::Ok) FailCurrency(result, "grant");
    return {request.currency, result.balances[request.currency]};
}

// Returns what the store reports. Authenticate checks the expiry itself, so a session past its
// time is refused whether or not this has run.
int64_t Service::DeleteExpiredSessions() {
    return store_.DeleteExpiredSessions(clock_());
}

}  // namespace pk::backend
