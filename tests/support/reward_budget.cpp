#include "tests/support/reward_budget.h"

#include <memory>
#include <mutex>

#include "backend/store/postgres_connection.h"
#include "backend/store/sqlite_connection.h"

namespace pk::test {

void AgeAccount(const std::string& databaseUrl, const std::string& accountId, int64_t seconds) {
    std::unique_ptr<backend::SqlConnection> db =
        databaseUrl.rfind("sqlite:", 0) == 0
            ? backend::OpenSqlite(databaseUrl.substr(7), std::make_shared<std::mutex>())
            : backend::OpenPostgres(databaseUrl);
    // Both: an account without a budget row yet counts from when it was made.
    db->Exec("UPDATE accounts SET created_at = created_at - $2 WHERE account_id = $1",
             {accountId, seconds});
    db->Exec("UPDATE reward_budgets SET spent_until = spent_until - $2 WHERE account_id = $1",
             {accountId, seconds});
}

}  // namespace pk::test
