#pragma once
// The backend's logic, independent of transport. Every player call first turns the session
// token into a Caller and then touches only that caller's account and entity. Failures are
// thrown as ApiError with a message the player or operator can act on; the transports turn
// them into {code, name, message}. Thread-safe: it holds no state between calls beyond its
// settings, so any number of threads (and servers on one database) may call it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "backend/api/types.h"
#include "backend/service/rate_limiter.h"
#include "backend/service/settings.h"
#include "backend/store/store.h"

namespace pk::backend {

class ReceiptVerifier;

struct Caller {
    std::string accountId;
    std::string entityId;
};

class Service {
  public:
    using Clock = std::function<int64_t()>;  // Unix seconds; tests move it
    // Throws std::invalid_argument when a configured key cannot be read.
    Service(Store& store, Settings settings, Clock clock = {});
    ~Service();

    const Settings& settings() const { return settings_; }
    Store& store() const { return store_; }

    // clientAddress: where the call came from, for the login and account-creation rates; empty
    // for the embedded backend, which is never limited.
    LoginAnswer LoginWithCustomId(const LoginWithCustomIdRequest& request,
                                  std::string_view clientAddress);
    LoginAnswer LoginWithDeviceId(const LoginWithDeviceIdRequest& request,
                                  std::string_view clientAddress);
    LoginAnswer LoginWithGamesAuthCode(const LoginWithGamesAuthCodeRequest& request,
                                       std::string_view clientAddress);

    // ApiError(NotAuthenticated) for a missing, unknown or expired token.
    Caller Authenticate(std::string_view sessionToken);

    UpdateDisplayNameAnswer UpdateDisplayName(const Caller& caller,
                                              const UpdateDisplayNameRequest& request);
    GetObjectsAnswer GetObjects(const Caller& caller, const GetObjectsRequest& request);
    SetObjectsAnswer SetObjects(const Caller& caller, const SetObjectsRequest& request);
    GetStatisticsAnswer GetStatistics(const Caller& caller, const GetStatisticsRequest& request);
    UpdateStatisticsAnswer UpdateStatistics(const Caller& caller,
                                            const UpdateStatisticsRequest& request);
    GetInventoryAnswer GetInventory(const Caller& caller, const GetInventoryRequest& request);
    SubtractCurrencyAnswer SubtractCurrency(const Caller& caller,
                                            const SubtractCurrencyRequest& request);
    GetTitleDataAnswer GetTitleData(const Caller& caller, const GetTitleDataRequest& request);
    GetCatalogAnswer GetCatalog(const Caller& caller, const GetCatalogRequest& request);
    PurchaseItemAnswer PurchaseItem(const Caller& caller, const PurchaseItemRequest& request);
    ValidateReceiptAnswer ValidateReceipt(const Caller& caller,
                                          const ValidateReceiptRequest& request);

    // Operator calls: the transport checks the operator key (CheckOperatorKey) first. Wrong
    // keys from one address are limited, so a key cannot be guessed at speed.
    void CheckOperatorKey(std::string_view key, std::string_view clientAddress);
    EmptyAnswer SetTitleData(const SetTitleDataRequest& request);
    EmptyAnswer SetCatalog(const SetCatalogRequest& request);
    PlayerInfo GetPlayer(const GetPlayerRequest& request);
    GrantCurrencyAnswer GrantCurrency(const GrantCurrencyRequest& request);

    int64_t DeleteExpiredSessions();

  private:
    void StoreNameLooks();
    // useOnce: called once nothing else can refuse the login, before anything is written; it
    // may refuse the login itself (a sign-in code used already).
    LoginAnswer Login(const LoginOptions& options, const std::string& kind,
                      const std::string& identifier, std::string_view clientAddress,
                      const std::function<void()>& useOnce = {});
    void CheckOwnEntity(const Caller& caller, const EntityKey& entity) const;

    Store& store_;
    Settings settings_;
    Clock clock_;
    std::unique_ptr<ReceiptVerifier> receipts_;
    RateLimiter logins_;
    RateLimiter newAccounts_;
    RateLimiter wrongOperatorKeys_;
};

}  // namespace pk::backend
