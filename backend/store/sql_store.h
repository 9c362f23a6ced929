#pragma once
#include <atomic>
#include <memory>
#include <mutex>

#include "backend/store/connection_pool.h"
#include "backend/store/store.h"

namespace pk::backend {

// The Store in portable SQL over a pool of SQLite or PostgreSQL connections.
class SqlStore : public Store {
  public:
    // The factory is what ties the store to a database; no SQLite or PostgreSQL type appears in
    // this class.
    SqlStore(ConnectionPool::Factory factory, size_t maxConnections);

    void Ping() override;
    std::map<std::string, CurrencyFlow> CurrencyFlows() override;
    StorePoolUse PoolUse() override;
    std::optional<AccountRecord> FindAccountByLogin(std::string_view kind,
                                                    std::string_view identifier) override;
    std::optional<AccountRecord> CreateAccount(const NewAccount& account) override;
    std::optional<AccountRecord> FindAccount(std::string_view accountId) override;
    std::vector<std::string> LoginKinds(std::string_view accountId) override;
    bool SetDisplayName(std::string_view accountId, std::string_view name, std::string_view nameKey,
                        std::string_view nameSkeleton) override;
    std::vector<std::pair<std::string, std::string>> NamesWithoutSkeleton(size_t limit) override;
    bool SetNameSkeleton(std::string_view accountId, std::string_view nameSkeleton) override;

    void CreateSession(std::string_view tokenHash, std::string_view accountId, int64_t expiresAt,
                       size_t maxSessions) override;
    std::optional<SessionRecord> FindSession(std::string_view tokenHash) override;
    int64_t DeleteExpiredSessions(int64_t now) override;
    bool UseAuthCodeOnce(std::string_view codeHash, int64_t expiresAt) override;

    // Objects are keyed by entityId, statistics and balances by accountId. Both are plain string
    // views, so the compiler does not notice a swap; AccountRecord and SessionRecord carry the two
    // together.
    std::map<std::string, std::string> GetObjects(std::string_view entityId) override;
    bool SetObjects(std::string_view entityId,
                    const std::vector<std::pair<std::string, std::string>>& objects,
                    size_t maxObjects, int64_t now) override;
    std::map<std::string, int64_t> ObjectSizes(std::string_view entityId) override;

    std::vector<Statistic> GetStatistics(std::string_view accountId) override;
    bool UpdateStatistics(std::string_view accountId, const std::vector<Statistic>& statistics,
                          size_t maxStatistics) override;

    std::map<std::string, int64_t> GetBalances(std::string_view accountId) override;
    CurrencyResult ApplyCurrencyChanges(std::string_view accountId,
                                        const std::vector<CurrencyChange>& changes,
                                        std::string_view reason, int64_t maxBalance,
                                        int64_t now) override;
    CurrencyResult ApplyPurchase(const PurchaseWrite& purchase) override;
    CurrencyResult SubtractOnce(std::string_view accountId, std::string_view requestId,
                                std::string_view currency, int64_t amount, std::string_view reason,
                                int64_t now) override;
    ReceiptResult CreditReceipt(const ReceiptRecord& receipt,
                                const std::vector<CurrencyChange>& grants,
                                int64_t maxBalance) override;

    std::map<std::string, std::string> GetTitleData() override;
    void SetTitleData(const std::map<std::string, std::string>& data, bool replaceAll) override;
    std::vector<CatalogItem> GetCatalog() override;
    std::optional<CatalogItem> FindCatalogItem(std::string_view itemId) override;
    void SetCatalog(const std::vector<CatalogItem>& items) override;

  private:
    // One statement or a few reads on a pooled connection, each statement on its own.
    template <class Fn>
    auto Run(Fn&& fn);
    // Transactions are retried, so fn can run more than once: it has to build its result afresh on
    // each run and leave no effect outside the database.
    template <class Fn>
    auto Transact(Fn&& fn);
    // A single writing statement, retried like a transaction.
    SqlResult WriteStatement(const std::string& sql, const std::vector<SqlParam>& params);

    // Notes a write refused for a full disk, or a write that stored rows (which clears it: a
    // commit that wrote nothing shows nothing about the disk).
    void NoteFull(const SqlError& e);
    void NoteWritten();

    ConnectionPool pool_;
    std::mutex flowsMutex_;
    std::map<std::string, CurrencyFlow> flows_;
    // When a write last failed for a full disk (steady seconds), 0 after a write stores rows.
    std::atomic<int64_t> fullSince_{0};
};

}  // namespace pk::backend
