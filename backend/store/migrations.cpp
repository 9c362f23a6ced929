#include "backend/store/migrations.h"

#include <ctime>
#include <string>
#include <vector>

namespace pk::backend {
namespace {

struct Migration {
    int version;
    std::vector<const char*> statements;
};

// Portable SQL only (SQLite and PostgreSQL, and PostgreSQL-compatible distributed databases):
// TEXT and BIGINT columns, no sequences or auto-increment, times as Unix seconds. Never edit
// a migration that has shipped; add the next number.
const std::vector<Migration>& Migrations() {
    static const std::vector<Migration> kMigrations = {
        {1,
         {
             "CREATE TABLE accounts ("
             " account_id TEXT PRIMARY KEY,"
             " entity_id TEXT NOT NULL UNIQUE,"
             " display_name TEXT,"
             " name_key TEXT UNIQUE,"
             " created_at BIGINT NOT NULL)",
             "CREATE TABLE logins ("
             " kind TEXT NOT NULL,"
             " identifier TEXT NOT NULL,"
             " account_id TEXT NOT NULL REFERENCES accounts (account_id),"
             " PRIMARY KEY (kind, identifier))",
             "CREATE INDEX logins_account ON logins (account_id)",
             "CREATE TABLE sessions ("
             " token_hash TEXT PRIMARY KEY,"
             " account_id TEXT NOT NULL REFERENCES accounts (account_id),"
             " expires_at BIGINT NOT NULL)",
             "CREATE INDEX sessions_expiry ON sessions (expires_at)",
             "CREATE TABLE entity_objects ("
             " entity_id TEXT NOT NULL,"
             " name TEXT NOT NULL,"
             " data TEXT NOT NULL,"
             " updated_at BIGINT NOT NULL,"
             " PRIMARY KEY (entity_id, name))",
             "CREATE TABLE statistics ("
             " account_id TEXT NOT NULL REFERENCES accounts (account_id),"
             " name TEXT NOT NULL,"
             " value BIGINT NOT NULL,"
             " PRIMARY KEY (account_id, name))",
             "CREATE TABLE balances ("
             " account_id TEXT NOT NULL REFERENCES accounts (account_id),"
             " currency TEXT NOT NULL,"
             " balance BIGINT NOT NULL CHECK (balance >= 0),"
             " PRIMARY KEY (account_id, currency))",
             "CREATE TABLE ledger ("
             " entry_id TEXT PRIMARY KEY,"
             " account_id TEXT NOT NULL,"
             " currency TEXT NOT NULL,"
             " delta BIGINT NOT NULL,"
             " balance BIGINT NOT NULL,"
             " reason TEXT NOT NULL,"
             " created_at BIGINT NOT NULL)",
             "CREATE INDEX ledger_account ON ledger (account_id, created_at)",
             "CREATE TABLE receipts ("
             " order_id TEXT PRIMARY KEY,"
             " account_id TEXT NOT NULL,"
             " product_id TEXT NOT NULL,"
             " currency_code TEXT NOT NULL,"
             " price BIGINT NOT NULL,"
             " created_at BIGINT NOT NULL)",
             "CREATE TABLE title_data ("
             " data_key TEXT PRIMARY KEY,"
             " data_value TEXT NOT NULL)",
             "CREATE TABLE catalog_items ("
             " item_id TEXT PRIMARY KEY,"
             " position BIGINT NOT NULL,"
             " display_name TEXT NOT NULL,"
             " prices TEXT NOT NULL,"
             " grants TEXT NOT NULL)",
         }},
        {2,
         {
             // The time of each account's latest battle reward, which paces the next one.
             "CREATE TABLE reward_grants ("
             " account_id TEXT PRIMARY KEY REFERENCES accounts (account_id),"
             " granted_at BIGINT NOT NULL)",
             // Sessions of one account in the order made, so the oldest beyond the cap are
             // ended; logins in one second differ in the microseconds.
             "ALTER TABLE sessions ADD COLUMN created_us BIGINT NOT NULL DEFAULT 0",
             "CREATE INDEX sessions_account ON sessions (account_id, expires_at, created_us)",
             // Games sign-in codes already used; kept until they would have expired anyway.
             "CREATE TABLE used_auth_codes ("
             " code_hash TEXT PRIMARY KEY,"
             " expires_at BIGINT NOT NULL)",
             "CREATE INDEX used_auth_codes_expiry ON used_auth_codes (expires_at)",
         }},
        {3,
         {
             // Subtractions by the caller's request id, each applied once: a retry after a lost
             // answer finds its first answer here.
             "CREATE TABLE currency_requests ("
             " account_id TEXT NOT NULL REFERENCES accounts (account_id),"
             " request_id TEXT NOT NULL,"
             " currency TEXT NOT NULL,"
             " amount BIGINT NOT NULL,"
             " balance BIGINT NOT NULL,"
             " created_at BIGINT NOT NULL,"
             " PRIMARY KEY (account_id, request_id))",
         }},
        {4,
         {
             // Catalog purchases by the caller's request id, each applied once, with the
             // balances of their first answer.
             "CREATE TABLE purchase_requests ("
             " account_id TEXT NOT NULL REFERENCES accounts (account_id),"
             " request_id TEXT NOT NULL,"
             " item_id TEXT NOT NULL,"
             " balances TEXT NOT NULL,"
             " created_at BIGINT NOT NULL,"
             " PRIMARY KEY (account_id, request_id))",
             // Battle rewards are paced by a budget that fills with time: the moment up to
             // which each account's budget has been spent. It replaces the gap since the
             // latest reward.
             "CREATE TABLE reward_budgets ("
             " account_id TEXT PRIMARY KEY REFERENCES accounts (account_id),"
             " spent_until BIGINT NOT NULL)",
             // An account rewarded before has its budget spent up to that reward; others
             // start from when they were made (on their first reward).
             "INSERT INTO reward_budgets (account_id, spent_until)"
             " SELECT account_id, granted_at FROM reward_grants",
             "DROP TABLE reward_grants",
         }},
        {5,
         {
             // The look of each display name (its confusable skeleton), one owner per look.
             // Names stored before have none until the service works theirs out at start.
             "ALTER TABLE accounts ADD COLUMN name_skeleton TEXT",
             "CREATE UNIQUE INDEX accounts_name_skeleton ON accounts (name_skeleton)",
         }},
    };
    return kMigrations;
}

}  // namespace

int LatestSchemaVersion() {
    return Migrations().back().version;
}

void RunMigrations(SqlConnection& conn) {
    auto inTransaction = [&](auto&& body) {
        conn.Begin();
        try {
            conn.LockForMigration();
            body();
            conn.Commit();
        } catch (...) {
            conn.Rollback();
            throw;
        }
    };
    inTransaction([&] {
        conn.Exec(
            "CREATE TABLE IF NOT EXISTS schema_migrations ("
            " version BIGINT PRIMARY KEY, applied_at BIGINT NOT NULL)");
    });
    for (const Migration& m : Migrations()) {
        inTransaction([&] {
            // Read again under the lock: another server may have applied it meanwhile.
            SqlResult done = conn.Exec("SELECT version FROM schema_migrations WHERE version = $1",
                                       {int64_t{m.version}});
            if (!done.Empty()) return;
            for (const char* sql : m.statements)
                conn.Exec(sql);
            conn.Exec("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)",
                      {int64_t{m.version}, static_cast<int64_t>(std::time(nullptr))});
        });
    }
    SqlResult newest = conn.Exec("SELECT MAX(version) FROM schema_migrations");
    if (!newest.Null(0, 0) && newest.Int(0, 0) > LatestSchemaVersion()) {
        throw SqlError(SqlError::Kind::Other,
                       "the database schema is version " + newest.Text(0, 0) +
                           ", newer than this program knows (" +
                           std::to_string(LatestSchemaVersion()) + "); run a newer build");
    }
}

}  // namespace pk::backend
