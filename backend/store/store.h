#pragma once
// The backend's storage: every read and write of player and title state. One interface, one
// implementation in portable SQL (sql_store.h) over SQLite or PostgreSQL. Each call is its own
// transaction; none keeps state between calls, so several servers can share one database.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/api/types.h"

namespace pk::backend {

struct AccountRecord {
    std::string accountId;
    std::string entityId;
    std::optional<std::string> displayName;
    int64_t createdAt = 0;
};

struct NewAccount {
    std::string accountId;
    std::string entityId;
    std::string loginKind;  // "custom", "device", "games"
    std::string loginIdentifier;
    std::map<std::string, int64_t> startingBalances;
    int64_t now = 0;
};

struct SessionRecord {
    std::string accountId;
    std::string entityId;
    int64_t expiresAt = 0;
};

// One change of one balance; negative deltas are subtractions.
struct CurrencyChange {
    std::string currency;
    int64_t delta = 0;
};

struct CurrencyResult {
    // IdReused: a request id first used for another subtraction or item.
    enum class Status { Ok, InsufficientFunds, OverLimit, TooSoon, IdReused };
    Status status = Status::Ok;
    std::string currency;                     // the currency that failed
    int64_t waitSeconds = 0;                  // TooSoon: until the budget would hold it
    std::map<std::string, int64_t> balances;  // new balances of the changed currencies
};

struct PurchaseWrite {
    std::string accountId;
    std::string requestId;  // empty: none
    std::string itemId;
    std::vector<CurrencyChange> changes;
    std::string reason;  // for the ledger
    int64_t maxBalance = 0;
    int64_t now = 0;
    int64_t rewardSeconds = 0;  // 0: not a battle reward
    int64_t budgetCapSeconds = 0;
};

struct ReceiptRecord {
    std::string orderId;
    std::string accountId;
    std::string productId;
    std::string currencyCode;
    int64_t price = 0;
    int64_t now = 0;
};

struct ReceiptResult {
    enum class Status { Credited, AlreadyCredited, OwnedByOtherAccount, OverLimit };
    Status status = Status::Credited;
    std::map<std::string, int64_t> balances;
};

// What committed changes of this process added to and took from balances of one currency.
struct CurrencyFlow {
    int64_t granted = 0;
    int64_t spent = 0;
};

// The database connections of a store, for the metrics.
struct StorePoolUse {
    size_t open = 0;
    size_t inUse = 0;
    size_t max = 0;
};

class Store {
  public:
    virtual ~Store() = default;

    // --- For the metrics: this process's own view, not the database's.
    virtual std::map<std::string, CurrencyFlow> CurrencyFlows() { return {}; }
    virtual StorePoolUse PoolUse() { return {}; }

    // Throws SqlError when the database does not answer (the health check).
    virtual void Ping() = 0;

    // --- Accounts
    virtual std::optional<AccountRecord> FindAccountByLogin(std::string_view kind,
                                                            std::string_view identifier) = 0;
    // Account, its login and its starting balances in one transaction; nullopt when the login
    // exists already (another request created it first).
    virtual std::optional<AccountRecord> CreateAccount(const NewAccount& account) = 0;
    virtual std::optional<AccountRecord> FindAccount(std::string_view accountId) = 0;
    virtual std::vector<std::string> LoginKinds(std::string_view accountId) = 0;
    // nameKey is the name folded for the case-insensitive uniqueness check, nameSkeleton its
    // look; false when another account has either.
    virtual bool SetDisplayName(std::string_view accountId, std::string_view name,
                                std::string_view nameKey, std::string_view nameSkeleton) = 0;
    // Accounts whose display name has no look stored yet, oldest first: (account, name).
    virtual std::vector<std::pair<std::string, std::string>> NamesWithoutSkeleton(size_t limit) = 0;
    // False when another account has this look.
    virtual bool SetNameSkeleton(std::string_view accountId, std::string_view nameSkeleton) = 0;

    // --- Sessions (by the hash of the token; the token itself is never stored)
    // Also ends the account's oldest sessions beyond the newest maxSessions (this one included).
    virtual void CreateSession(std::string_view tokenHash, std::string_view accountId,
                               int64_t expiresAt, size_t maxSessions) = 0;
    virtual std::optional<SessionRecord> FindSession(std::string_view tokenHash) = 0;
    // Also forgets used sign-in codes that have expired.
    virtual int64_t DeleteExpiredSessions(int64_t now) = 0;
    // True the first time a sign-in code (by its hash) is used, false ever after; kept until
    // expiresAt, when the code itself is no longer accepted.
    virtual bool UseAuthCodeOnce(std::string_view codeHash, int64_t expiresAt) = 0;

    // --- Stored objects: name -> JSON text
    virtual std::map<std::string, std::string> GetObjects(std::string_view entityId) = 0;
    // All or nothing; false (and nothing written) when the entity would then hold more than
    // maxObjects objects.
    virtual bool SetObjects(std::string_view entityId,
                            const std::vector<std::pair<std::string, std::string>>& objects,
                            size_t maxObjects, int64_t now) = 0;
    virtual std::map<std::string, int64_t> ObjectSizes(std::string_view entityId) = 0;

    // --- Statistics
    virtual std::vector<Statistic> GetStatistics(std::string_view accountId) = 0;
    // All or nothing; false when the account would then hold more than maxStatistics.
    virtual bool UpdateStatistics(std::string_view accountId,
                                  const std::vector<Statistic>& statistics,
                                  size_t maxStatistics) = 0;

    // --- Currency
    virtual std::map<std::string, int64_t> GetBalances(std::string_view accountId) = 0;
    // All changes or none, in one transaction, each with its ledger row. A subtraction and its
    // check are one conditional update, so concurrent calls never take a balance below zero;
    // no balance goes above maxBalance.
    virtual CurrencyResult ApplyCurrencyChanges(std::string_view accountId,
                                                const std::vector<CurrencyChange>& changes,
                                                std::string_view reason, int64_t maxBalance,
                                                int64_t now) = 0;
    // A catalog purchase: its price and grants applied as by ApplyCurrencyChanges, and more:
    //  - with a request id, at most once per (account, requestId): the first call applies it
    //    and keeps its balances with the id; every later call with that id changes nothing and
    //    answers the kept balances (waiting for the first while it is being written). Status
    //    IdReused when the id was first used for another item.
    //  - a battle reward (rewardSeconds > 0) takes rewardSeconds from the account's reward
    //    budget, which fills with time itself (a second a second) from empty when the account
    //    is made and holds at most budgetCapSeconds; status TooSoon when it holds less. Check
    //    and take are one conditional write, so concurrent grants through any number of servers
    //    never take more than it holds.
    // A refused purchase keeps nothing, its request id included.
    virtual CurrencyResult ApplyPurchase(const PurchaseWrite& purchase) = 0;
    // Subtracts amount of currency at most once per (account, requestId): the first call applies
    // it and keeps the new balance with the id; every later call with that id changes nothing
    // and answers the kept balance, also while the first is still being written (it waits for
    // it). Status IdReused when the id was first used for another currency or amount. A refused
    // subtraction keeps nothing, so its retry is decided afresh.
    virtual CurrencyResult SubtractOnce(std::string_view accountId, std::string_view requestId,
                                        std::string_view currency, int64_t amount,
                                        std::string_view reason, int64_t now) = 0;
    // Records the order and applies its grants in one transaction, once per order id.
    virtual ReceiptResult CreditReceipt(const ReceiptRecord& receipt,
                                        const std::vector<CurrencyChange>& grants,
                                        int64_t maxBalance) = 0;

    // --- Title data and catalog
    virtual std::map<std::string, std::string> GetTitleData() = 0;
    virtual void SetTitleData(const std::map<std::string, std::string>& data, bool replaceAll) = 0;
    virtual std::vector<CatalogItem> GetCatalog() = 0;
    virtual std::optional<CatalogItem> FindCatalogItem(std::string_view itemId) = 0;
    virtual void SetCatalog(const std::vector<CatalogItem>& items) = 0;
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."). Runs the migrations. Throws
// SqlError with a readable message when the database cannot be opened. maxConnections bounds
// the pool (the server's thread count is a good value). sqliteBusyTimeout: how long a SQLite
// statement waits for another process's lock on the file (pixelkeep-admin next to a running
// server) before it fails as Unavailable.
inline constexpr std::chrono::milliseconds kSqliteBusyTimeout = std::chrono::seconds(10);
std::unique_ptr<Store> OpenStore(const std::string& url, size_t maxConnections = 16,
                                 std::chrono::milliseconds sqliteBusyTimeout = kSqliteBusyTimeout);

}  // namespace pk::backend
