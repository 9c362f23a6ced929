#include "backend/store/sql_store.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "backend/store/migrations.h"
#include "backend/store/postgres_connection.h"
#include "backend/store/random_id.h"
#include "backend/store/sqlite_connection.h"

namespace pk::backend {
namespace {

// SqlParam has no string_view alternative, so views are copied into owned strings before they
// become parameters.
std::string S(std::string_view v) {
    return std::string(v);
}

// How long one disk-full failure keeps Ping failing when no later write succeeds.
constexpr int64_t kFullNoteSeconds = 60;

// The steady clock keeps a change of the wall clock from stretching or cutting the note's life.
// The value has meaning only as a difference.
int64_t SteadySeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Thrown inside a write transaction to roll it back and hand a result out.
template <class T>
struct Abort {
    T result;
};

// Reads row 0 by position, so a query must select the columns in the order of kAccountColumns. The
// display name is the one column that may be NULL; in the others a NULL throws.
std::optional<AccountRecord> AccountFrom(const SqlResult& r) {
    if (r.Empty()) return std::nullopt;
    return AccountRecord{r.Text(0, 0), r.Text(0, 1), r.OptionalText(0, 2), r.Int(0, 3)};
}

constexpr const char* kAccountColumns = "account_id, entity_id, display_name, created_at";

// Amounts are kept as one JSON object in a text column, for instance {"gold":5}; AmountsFrom is
// the inverse.
std::string AmountsText(const std::map<std::string, int64_t>& m) {
    Json j = Json::object();
    for (auto& [k, v] : m)
        j[k] = v;
    return j.dump();
}

std::map<std::string, int64_t> AmountsFrom(const std::string& text) {
    std::map<std::string, int64_t> out;
    // With exceptions turned off, text that is not JSON gives a discarded value, which fails
    // is_object and yields an empty map.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_object()) {
        for (auto& [k, v] : j.items()) {
            // Values that are not whole numbers are dropped, not rounded: 5 is kept, 5.5 and "5"
            // are skipped.
            if (v.is_number_integer()) out[k] = v.get<int64_t>();
        }
    }
    return out;
}

// Expects item_id, display_name, prices and grants in that order, as GetCatalog and
// FindCatalogItem select them.
CatalogItem ItemFrom(const SqlResult& r, size_t row) {
    return CatalogItem{r.Text(row, 0), r.Text(row, 1), AmountsFrom(r.Text(row, 2)),
                       AmountsFrom(r.Text(row, 3))};
}

// The changes applied by the transaction under way on this thread, counted once it commits.
thread_local std::vector<CurrencyChange>* tApplied = nullptr;

// One balance change with its ledger row; false when it would leave the allowed range.
bool ApplyChange(SqlConnection& c, std::string_view accountId, const CurrencyChange& change,
                 std::string_view reason, int64_t maxBalance, int64_t now, int64_t& balance) {
    SqlResult r;
    if (change.delta < 0) {
        // The check and the subtraction are one statement: the row lock (PostgreSQL) or the
        // write lock (SQLite) makes concurrent subtractions queue, each seeing the last one's
        // result.
        r = c.Exec(
            "UPDATE balances SET balance = balance - $3"
            " WHERE account_id = $1 AND currency = $2 AND balance >= $3 RETURNING balance",
            {S(accountId), change.currency, -change.delta});
    } else if (change.delta > 0) {
        r = c.Exec(
            "INSERT INTO balances (account_id, currency, balance) VALUES ($1, $2, $3)"
            " ON CONFLICT (account_id, currency) DO UPDATE"
            " SET balance = balances.balance + excluded.balance"
            " WHERE balances.balance <= $4 - excluded.balance RETURNING balance",
            {S(accountId), change.currency, change.delta, maxBalance});
    } else {
        r = c.Exec("SELECT balance FROM balances WHERE account_id = $1 AND currency = $2",
                   {S(accountId), change.currency});
        balance = r.Empty() ? 0 : r.Int(0, 0);
        return true;
    }
    if (r.Empty()) return false;
    balance = r.Int(0, 0);
    c.Exec(
        "INSERT INTO ledger (entry_id, account_id, currency, delta, balance, reason, created_at)"
        " VALUES ($1, $2, $3, $4, $5, $6, $7)",
        {RandomHex(16), S(accountId), change.currency, change.delta, balance, S(reason), now});
    if (tApplied) tApplied->push_back(change);
    return true;
}

// Changes in currency order, so that two transactions lock balance rows in the same order.
std::vector<CurrencyChange> Ordered(std::vector<CurrencyChange> changes) {
    // The sort is stable so that several changes of one currency keep the caller's order: +50 then
    // -30 works on a balance of 0, the reverse does not.
    std::stable_sort(changes.begin(), changes.end(),
                     [](auto& a, auto& b) { return a.currency < b.currency; });
    return changes;
}

// Applies every change or reports the first that fails (the caller then rolls back).
CurrencyResult ApplyAll(SqlConnection& c, std::string_view accountId,
                        const std::vector<CurrencyChange>& changes, std::string_view reason,
                        int64_t maxBalance, int64_t now) {
    // Success is never set explicitly: the callers rely on a fresh CurrencyResult having the
    // status Ok.
    CurrencyResult result;
    for (const CurrencyChange& change : Ordered(changes)) {
        int64_t balance = 0;
        if (!ApplyChange(c, accountId, change, reason, maxBalance, now, balance)) {
            // The sign of the delta tells which bound refused it; a zero delta cannot get here
            // because ApplyChange accepts it.
            result.status = change.delta < 0 ? CurrencyResult::Status::InsufficientFunds
                                             : CurrencyResult::Status::OverLimit;
            result.currency = change.currency;
            return result;
        }
        // A currency that occurs more than once ends with the balance after its last change.
        result.balances[change.currency] = balance;
    }
    return result;
}

// ApplyAll inside a write transaction that rolls back when a change fails.
CurrencyResult ApplyAllOrRollBack(SqlConnection& c, std::string_view accountId,
                                  const std::vector<CurrencyChange>& changes,
                                  std::string_view reason, int64_t maxBalance, int64_t now) {
    CurrencyResult result = ApplyAll(c, accountId, changes, reason, maxBalance, now);
    // Transact commits whenever its function returns normally, so only a throw undoes the changes
    // made before the failing one.
    if (result.status != CurrencyResult::Status::Ok) throw Abort<CurrencyResult>{result};
    return result;
}

// A write of several named rows of one owner (objects of an entity, statistics of an account)
// as one statement: every row is inserted or replaced, or, when the owner would then hold more
// than the limit, none. Rows are sorted by name so that two writes lock them in one order.
// Two concurrent writes of new names can pass the limit by a few rows; it guards against
// abuse and need not be exact.
//   columns: the row's name column first, then its value columns, each with a SQL type for
//   the cast (VALUES lists carry their parameters as text).
struct BoundedUpsert {
    // Refers to params by number: $1 is the owner, $2 the number of other rows allowed, and the
    // cells start at $3.
    std::string sql;
    std::vector<SqlParam> params;
};

// Needs at least one row, since an empty VALUES list is not valid SQL, and distinct names, since
// PostgreSQL refuses to update one row twice in a statement. The caller recognises a refused write
// by the empty result.
BoundedUpsert BuildBoundedUpsert(const std::string& table, const std::string& ownerColumn,
                                 std::string_view owner,
                                 const std::vector<std::pair<std::string, std::string>>& columns,
                                 std::vector<std::vector<SqlParam>> rows, size_t limit) {
    // The first cell of each row must hold a string, or std::get throws.
    std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) {
        return std::get<std::string>(a[0]) < std::get<std::string>(b[0]);
    });
    BoundedUpsert out;
    // The second parameter is the room left for rows this write does not name: with a limit of 10
    // and 3 rows, at most 7 others may exist. The subtraction is signed so that more rows than the
    // limit give a negative number, which no count can satisfy, and not a huge unsigned one.
    out.params = {S(owner), static_cast<int64_t>(limit) - static_cast<int64_t>(rows.size())};
    // The value is appended first, so the new size is its parameter number, counted from 1.
    auto param = [&](SqlParam p) {
        out.params.push_back(std::move(p));
        return "$" + std::to_string(out.params.size());
    };
    std::string names, values, select, updates;
    for (size_t r = 0; r < rows.size(); ++r) {
        values += r ? ", (" : "(";
        for (size_t c = 0; c < columns.size(); ++c) {
            std::string p = param(rows[r][c]);
            values += (c ? ", " : "") + p;
            // The name's parameter is used a second time in the NOT IN list, so that rows about to
            // be replaced do not count against the limit. Two rows of three columns give the
            // values ($3, $4, $5), ($6, $7, $8) and the names $3, $6.
            if (c == 0) names += (r ? ", " : "") + p;
        }
        values += ")";
    }
    std::string insertColumns = ownerColumn;
    for (size_t c = 0; c < columns.size(); ++c) {
        insertColumns += ", " + columns[c].first;
        // Both databases call the columns of a VALUES list column1, column2 and so on.
        select += ", CAST(v.column" + std::to_string(c + 1) + " AS " + columns[c].second + ")";
        // The name is the conflict key and stays as it is. At least one value column is needed, or
        // the SET list would be empty.
        if (c > 0) {
            updates += std::string(c > 1 ? ", " : "") + columns[c].first + " = excluded." +
                       columns[c].first;
        }
    }
    const std::string& nameColumn = columns[0].first;
    // The count does not depend on the row being inserted, so it admits the whole list or nothing,
    // and RETURNING gives one name per written row. SQLite also needs a WHERE before ON CONFLICT
    // here: without it, the parser would take ON for a join condition.
    out.sql = "INSERT INTO " + table + " (" + insertColumns + ") SELECT $1" + select +
              " FROM (VALUES " + values + ") AS v WHERE (SELECT COUNT(*) FROM " + table +
              " WHERE " + ownerColumn + " = $1 AND " + nameColumn + " NOT IN (" + names +
              ")) <= $2 ON CONFLICT (" + ownerColumn + ", " + nameColumn + ") DO UPDATE SET " +
              updates + " RETURNING " + nameColumn;
    return out;
}

}  // namespace

SqlStore::SqlStore(ConnectionPool::Factory factory, size_t maxConnections)
    : pool_(std::move(factory), maxConnections) {
    // Migrating here keeps the other methods from meeting an old schema. A failed connection or
    // migration leaves the constructor as an exception, so no half-ready store exists.
    auto conn = pool_.Acquire();
    RunMigrations(*conn);
}

// Used for reads: there is no explicit transaction and no retry, so errors go straight to the
// caller. fn must build its whole result before it returns, because the connection handle is given
// up right after.
template <class Fn>
auto SqlStore::Run(Fn&& fn) {
    auto conn = pool_.Acquire();
    return fn(*conn);
}

// Runs fn in a write transaction; retried when the database asks for it (serialization
// failures and dead-locks on PostgreSQL).
template <class Fn>
auto SqlStore::Transact(Fn&& fn) {
    std::vector<CurrencyChange> applied;
    struct Watch {
        std::vector<CurrencyChange>* outer;
        ~Watch() { tApplied = outer; }
    } watch{std::exchange(tApplied, &applied)};
    for (int attempt = 1;; ++attempt) {
        applied.clear();
        auto conn = pool_.Acquire();
        int64_t before = conn->RowsWritten();
        conn->Begin();
        try {
            auto result = fn(*conn);
            conn->Commit();
            if (conn->RowsWritten() != before) NoteWritten();
            if (!applied.empty()) {
                std::lock_guard lock(flowsMutex_);
                for (const CurrencyChange& c : applied) {
                    CurrencyFlow& flow = flows_[c.currency];
                    if (c.delta > 0) {
                        flow.granted += c.delta;
                    } else {
                        flow.spent -= c.delta;
                    }
                }
            }
            return result;
        } catch (const SqlError& e) {
            conn->Rollback();
            NoteFull(e);
            if (e.kind() != SqlError::Kind::Retry || attempt >= 5) throw;
        } catch (...) {
            conn->Rollback();
            throw;
        }
    }
}

// A full disk still answers reads, so the health check also reports writes failing for it.
// The note lapses after a while, so the health check does not keep a server out of a load
// balancer's rotation once space has been freed and no write has come to show it.
void SqlStore::Ping() {
    // The query comes first, so an unreachable database is reported with its own error and not as
    // a full disk.
    Run([](SqlConnection& c) { return c.Exec("SELECT 1").Rows(); });
    int64_t since = fullSince_.load();
    // Zero means that there is no note. A failure noted at second 100 makes Ping throw up to
    // second 159; at 160 the difference is 60 and it passes again.
    if (since != 0 && SteadySeconds() - since < kFullNoteSeconds) {
        throw SqlError(SqlError::Kind::Full, "writes are failing: the database's disk is full");
    }
}

std::map<std::string, CurrencyFlow> SqlStore::CurrencyFlows() {
    std::lock_guard lock(flowsMutex_);
    return flows_;
}

StorePoolUse SqlStore::PoolUse() {
    ConnectionPool::Use use = pool_.Usage();
    return StorePoolUse{use.open, use.inUse, use.max};
}

void SqlStore::NoteFull(const SqlError& e) {
    // At least 1 is stored, because 0 means no note and a steady clock may start near zero.
    if (e.kind() == SqlError::Kind::Full) fullSince_ = std::max<int64_t>(SteadySeconds(), 1);
}

void SqlStore::NoteWritten() {
    // The value is tested first, so that in normal running concurrent writers only read it and do
    // not all store to it.
    if (fullSince_.load() != 0) fullSince_ = 0;
}

SqlResult SqlStore::WriteStatement(const std::string& sql, const std::vector<SqlParam>& params) {
    for (int attempt = 1;; ++attempt) {
        try {
            auto conn = pool_.Acquire();
            int64_t before = conn->RowsWritten();
            SqlResult result = conn->ExecWrite(sql, params);
            if (conn->RowsWritten() != before) NoteWritten();
            return result;
        } catch (const SqlError& e) {
            NoteFull(e);
            if (e.kind() != SqlError::Kind::Retry || attempt >= 5) throw;
        }
    }
}

std::optional<AccountRecord> SqlStore::FindAccountByLogin(std::string_view kind,
                                                          std::string_view identifier) {
    return Run([&](SqlConnection& c) {
        // The inner join means that a login is found only together with its account.
        return AccountFrom(
            c.Exec("SELECT a.account_id, a.entity_id, a.display_name, a.created_at FROM logins l"
                   " JOIN accounts a ON a.account_id = l.account_id"
                   " WHERE l.kind = $1 AND l.identifier = $2",
                   {S(kind), S(identifier)}));
    });
}

// Gives nullopt when a unique or primary key refuses an insert, for instance when the same login
// was registered a moment earlier. The rollback covers the account row too, so no account is left
// behind without its login.
std::optional<AccountRecord> SqlStore::CreateAccount(const NewAccount& a) {
    try {
        return Transact([&](SqlConnection& c) {
            c.Exec("INSERT INTO accounts (account_id, entity_id, created_at) VALUES ($1, $2, $3)",
                   {a.accountId, a.entityId, a.now});
            c.Exec("INSERT INTO logins (kind, identifier, account_id) VALUES ($1, $2, $3)",
                   {a.loginKind, a.loginIdentifier, a.accountId});
            std::vector<CurrencyChange> start;
            for (auto& [code, amount] : a.startingBalances) {
                // Each starting currency gets a row, even at 0, so GetBalances lists it. With gold
                // 100 and gems 0, both rows start at 0 and only gold then receives a change and a
                // ledger entry.
                c.Exec("INSERT INTO balances (account_id, currency, balance) VALUES ($1, $2, 0)",
                       {a.accountId, code});
                if (amount > 0) start.push_back({code, amount});
            }
            // The result needs no check: every amount is positive, its row holds 0 and the limit
            // is INT64_MAX, so 0 <= INT64_MAX - amount holds.
            ApplyAll(c, a.accountId, start, "starting balance", INT64_MAX, a.now);
            return std::optional<AccountRecord>(
                AccountRecord{a.accountId, a.entityId, std::nullopt, a.now});
        });
    } catch (const SqlError& e) {
        if (e.kind() == SqlError::Kind::UniqueViolation) return std::nullopt;
        throw;
    }
}

std::optional<AccountRecord> SqlStore::FindAccount(std::string_view accountId) {
    return Run([&](SqlConnection& c) {
        return AccountFrom(c.Exec(
            std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE account_id = $1",
            {S(accountId)}));
    });
}

// An unknown account gives an empty list, the same as an account without logins.
std::vector<std::string> SqlStore::LoginKinds(std::string_view accountId) {
    return Run([&](SqlConnection& c) {
        SqlResult r =
            c.Exec("SELECT kind FROM logins WHERE account_id = $1 ORDER BY kind", {S(accountId)});
        std::vector<std::string> out;
        for (size_t i = 0; i < r.Rows(); ++i)
            out.push_back(r.Text(i, 0));
        return out;
    });
}

bool SqlStore::SetDisplayName(std::string_view accountId, std::string_view name,
                              std::string_view nameKey, std::string_view nameSkeleton) {
    try {
        return Transact([&](SqlConnection& c) {
            c.Exec(
                "UPDATE accounts SET display_name = $2, name_key = $3, name_skeleton = $4"
                " WHERE account_id = $1",
                {S(accountId), S(name), S(nameKey), S(nameSkeleton)});
            return true;
        });
    } catch (const SqlError& e) {
        if (e.kind() == SqlError::Kind::UniqueViolation) return false;
        throw;
    }
}

std::vector<std::pair<std::string, std::string>> SqlStore::NamesWithoutSkeleton(size_t limit) {
    return Run([&](SqlConnection& c) {
        SqlResult r = c.Exec(
            "SELECT account_id, display_name FROM accounts"
            " WHERE display_name IS NOT NULL AND name_skeleton IS NULL"
            " ORDER BY created_at, account_id LIMIT $1",
            {static_cast<int64_t>(limit)});
        std::vector<std::pair<std::string, std::string>> out;
        for (size_t i = 0; i < r.Rows(); ++i)
            out.emplace_back(r.Text(i, 0), r.Text(i, 1));
        return out;
    });
}

bool SqlStore::SetNameSkeleton(std::string_view accountId, std::string_view nameSkeleton) {
    try {
        WriteStatement("UPDATE accounts SET name_skeleton = $2 WHERE account_id = $1",
                       {S(accountId), S(nameSkeleton)});
        return true;
    } catch (const SqlError& e) {
        if (e.kind() == SqlError::Kind::UniqueViolation) return false;
        throw;
    }
}

void SqlStore::CreateSession(std::string_view tokenHash, std::string_view accountId,
                             int64_t expiresAt, size_t maxSessions) {
    // Decides between sessions with the same expires_at, so that the newer one is kept. It is read
    // once, before the transaction, and stays the same over retries.
    auto createdUs = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    Transact([&](SqlConnection& c) {
        c.Exec(
            "INSERT INTO sessions (token_hash, account_id, expires_at, created_us)"
            " VALUES ($1, $2, $3, $4)",
            {S(tokenHash), S(accountId), expiresAt, static_cast<int64_t>(createdUs)});
        // The new session is left out of both the ranking and the deletion, so it survives
        // whatever its expiry. With maxSessions 3 the LIMIT is 2: the two others that expire last
        // stay and the rest go. maxSessions must be at least 1, or the LIMIT would be negative.
        c.Exec(
            "DELETE FROM sessions WHERE account_id = $1 AND token_hash <> $2"
            " AND token_hash NOT IN (SELECT token_hash FROM sessions"
            " WHERE account_id = $1 AND token_hash <> $2"
            " ORDER BY expires_at DESC, created_us DESC LIMIT $3)",
            {S(accountId), S(tokenHash), static_cast<int64_t>(maxSessions) - 1});
        // Transact stores what fn returns, so a function with nothing to report still has to
        // return a value.
        return 0;
    });
}

// The expiry is not tested here: a session past its time is still returned until it is deleted,
// and the caller compares expiresAt.
std::optional<SessionRecord> SqlStore::FindSession(std::string_view tokenHash) {
    return Run([&](SqlConnection& c) -> std::optional<SessionRecord> {
        SqlResult r = c.Exec(
            "SELECT s.account_id, a.entity_id, s.expires_at FROM sessions s"
            " JOIN accounts a ON a.account_id = s.account_id WHERE s.token_hash = $1",
            {S(tokenHash)});
        if (r.Empty()) return std::nullopt;
        return SessionRecord{r.Text(0, 0), r.Text(0, 1), r.Int(0, 2)};
    });
}

// Clears used codes as well, but counts only sessions, by the one row that RETURNING gives for
// each. An expiry equal to now already counts as past. The two deletions are separate
// transactions, so the first stands if the second fails.
int64_t SqlStore::DeleteExpiredSessions(int64_t now) {
    WriteStatement("DELETE FROM used_auth_codes WHERE expires_at <= $1", {now});
    return static_cast<int64_t>(
        WriteStatement("DELETE FROM sessions WHERE expires_at <= $1 RETURNING token_hash", {now})
            .Rows());
}

bool SqlStore::UseAuthCodeOnce(std::string_view codeHash, int64_t expiresAt) {
    // The insert itself is the check: the first use gets its row back and gives true, a repeat
    // conflicts, returns nothing and gives false. Two simultaneous uses therefore cannot both
    // succeed. The memory of a code lasts until DeleteExpiredSessions removes its row, so
    // expiresAt must not be earlier than the code's own end.
    return !WriteStatement(
                "INSERT INTO used_auth_codes (code_hash, expires_at) VALUES ($1, $2)"
                " ON CONFLICT (code_hash) DO NOTHING RETURNING code_hash",
                {S(codeHash), expiresAt})
                .Empty();
}

std::map<std::string, std::string> SqlStore::GetObjects(std::string_view entityId) {
    return Run([&](SqlConnection& c) {
        SqlResult r =
            c.Exec("SELECT name, data FROM entity_objects WHERE entity_id = $1", {S(entityId)});
        std::map<std::string, std::string> out;
        for (size_t i = 0; i < r.Rows(); ++i)
            out[r.Text(i, 0)] = r.Text(i, 1);
        return out;
    });
}

bool SqlStore::SetObjects(std::string_view entityId,
                          const std::vector<std::pair<std::string, std::string>>& objects,
                          size_t maxObjects, int64_t now) {
    std::vector<std::vector<SqlParam>> rows;
    // The cells must follow the order of the column list below.
    for (auto& [name, data] : objects)
        rows.push_back({name, data, now});
    BoundedUpsert write =
        BuildBoundedUpsert("entity_objects", "entity_id", entityId,
                           {{"name", "TEXT"}, {"data", "TEXT"}, {"updated_at", "BIGINT"}},
                           std::move(rows), maxObjects);
    // An empty result means that the limit refused the write, and then none of the objects was
    // stored.
    return !WriteStatement(write.sql, write.params).Empty();
}

std::map<std::string, int64_t> SqlStore::ObjectSizes(std::string_view entityId) {
    return Run([&](SqlConnection& c) {
        // The database measures the data, so the objects themselves are not transferred. LENGTH of
        // a text counts characters, not bytes.
        SqlResult r = c.Exec("SELECT name, LENGTH(data) FROM entity_objects WHERE entity_id = $1",
                             {S(entityId)});
        std::map<std::string, int64_t> out;
        for (size_t i = 0; i < r.Rows(); ++i)
            out[r.Text(i, 0)] = r.Int(i, 1);
        return out;
    });
}

std::vector<Statistic> SqlStore::GetStatistics(std::string_view accountId) {
    return Run([&](SqlConnection& c) {
        SqlResult r =
            c.Exec("SELECT name, value FROM statistics WHERE account_id = $1 ORDER BY name",
                   {S(accountId)});
        std::vector<Statistic> out;
        for (size_t i = 0; i < r.Rows(); ++i) {
            // The column is wider than the field, but UpdateStatistics fills it from the same
            // field, so the cast loses nothing stored that way.
            out.push_back({r.Text(i, 0), static_cast<int32_t>(r.Int(i, 1))});
        }
        return out;
    });
}

bool SqlStore::UpdateStatistics(std::string_view accountId,
                                const std::vector<Statistic>& statistics, size_t maxStatistics) {
    std::vector<std::vector<SqlParam>> rows;
    // A value replaces the stored one and is not added to it. Each statistic takes two parameters,
    // so three of them run from $3 to $8.
    for (const Statistic& st : statistics)
        rows.push_back({st.name, int64_t{st.value}});
    BoundedUpsert write =
        BuildBoundedUpsert("statistics", "account_id", accountId,
                           {{"name", "TEXT"}, {"value", "BIGINT"}}, std::move(rows), maxStatistics);
    return !WriteStatement(write.sql, write.params).Empty();
}

// A currency without a row is missing from the map, while ApplyChange treats it as 0.
std::map<std::string, int64_t> SqlStore::GetBalances(std::string_view accountId) {
    return Run([&](SqlConnection& c) {
        SqlResult r =
            c.Exec("SELECT currency, balance FROM balances WHERE account_id = $1", {S(accountId)});
        std::map<std::string, int64_t> out;
        for (size_t i = 0; i < r.Rows(); ++i)
            out[r.Text(i, 0)] = r.Int(i, 1);
        return out;
    });
}

// With 10 gold, the changes gems +5 and gold -20 apply gems first and fail on gold; the rollback
// takes the gems back and the result names gold with InsufficientFunds. The balances in the result
// count only when the status is Ok.
CurrencyResult SqlStore::ApplyCurrencyChanges(std::string_view accountId,
                                              const std::vector<CurrencyChange>& changes,
                                              std::string_view reason, int64_t maxBalance,
                                              int64_t now) {
    try {
        return Transact([&](SqlConnection& c) {
            return ApplyAllOrRollBack(c, accountId, changes, reason, maxBalance, now);
        });
    } catch (const Abort<CurrencyResult>& abort) {
        return abort.result;
    }
}

namespace {

// Takes a battle reward's seconds from the account's budget, or aborts with TooSoon. The budget
// is kept as the moment up to which it has been spent: it holds now - spent_until seconds,
// at most cap, so a spent_until further back than now - cap counts as now - cap.
void TakeFromRewardBudget(SqlConnection& c, const PurchaseWrite& w) {
    // An account without a row yet (made before budgets were kept) starts from when it was made.
    c.Exec(
        "INSERT INTO reward_budgets (account_id, spent_until)"
        " SELECT account_id, created_at FROM accounts WHERE account_id = $1"
        " ON CONFLICT (account_id) DO NOTHING",
        {w.accountId});
    int64_t floor = w.now - w.budgetCapSeconds;
    const char* from =
        "(CASE WHEN spent_until < CAST($2 AS BIGINT) THEN CAST($2 AS BIGINT)"
        " ELSE spent_until END)";
    SqlResult taken =
        c.Exec(std::string("UPDATE reward_budgets SET spent_until = ") + from +
                   " + CAST($3 AS BIGINT) WHERE account_id = $1 AND " + from +
                   " + CAST($3 AS BIGINT) <= CAST($4 AS BIGINT) RETURNING spent_until",
               {w.accountId, floor, w.rewardSeconds, w.now});
    if (!taken.Empty()) return;
    SqlResult budget =
        c.Exec("SELECT spent_until FROM reward_budgets WHERE account_id = $1", {w.accountId});
    CurrencyResult tooSoon;
    tooSoon.status = CurrencyResult::Status::TooSoon;
    int64_t spentUntil = budget.Empty() ? w.now : std::max(budget.Int(0, 0), floor);
    tooSoon.waitSeconds = spentUntil + w.rewardSeconds - w.now;
    throw Abort<CurrencyResult>{tooSoon};
}

}  // namespace

CurrencyResult SqlStore::ApplyPurchase(const PurchaseWrite& w) {
    try {
        return Transact([&](SqlConnection& c) {
            if (!w.requestId.empty()) {
                // As in SubtractOnce: a second insert of the id does nothing and, on
                // PostgreSQL, waits for the first to commit or roll back.
                SqlResult claimed = c.Exec(
                    "INSERT INTO purchase_requests (account_id, request_id, item_id, balances,"
                    " created_at) VALUES ($1, $2, $3, '{}', $4)"
                    " ON CONFLICT (account_id, request_id) DO NOTHING RETURNING request_id",
                    {w.accountId, w.requestId, w.itemId, w.now});
                if (claimed.Empty()) {
                    SqlResult first = c.Exec(
                        "SELECT item_id, balances FROM purchase_requests"
                        " WHERE account_id = $1 AND request_id = $2",
                        {w.accountId, w.requestId});
                    CurrencyResult result;
                    if (first.Empty() || first.Text(0, 0) != w.itemId) {
                        result.status = CurrencyResult::Status::IdReused;
                        return result;
                    }
                    result.balances = AmountsFrom(first.Text(0, 1));
                    return result;
                }
            }
            if (w.rewardSeconds > 0) TakeFromRewardBudget(c, w);
            CurrencyResult result =
                ApplyAllOrRollBack(c, w.accountId, w.changes, w.reason, w.maxBalance, w.now);
            if (!w.requestId.empty()) {
                c.Exec(
                    "UPDATE purchase_requests SET balances = $3"
                    " WHERE account_id = $1 AND request_id = $2",
                    {w.accountId, w.requestId, AmountsText(result.balances)});
            }
            return result;
        });
    } catch (const Abort<CurrencyResult>& abort) {
        return abort.result;
    }
}

// Makes a subtraction repeatable: a caller that lost the answer can send the same requestId again
// without paying twice. The amount is given as a positive number.
CurrencyResult SqlStore::SubtractOnce(std::string_view accountId, std::string_view requestId,
                                      std::string_view currency, int64_t amount,
                                      std::string_view reason, int64_t now) {
    try {
        return Transact([&](SqlConnection& c) {
            // The id is part of the primary key: a second insert of it does nothing, and on
            // PostgreSQL waits for the first to commit (or roll back) before it decides.
            SqlResult claimed = c.Exec(
                "INSERT INTO currency_requests (account_id, request_id, currency, amount, balance,"
                " created_at) VALUES ($1, $2, $3, $4, 0, $5)"
                " ON CONFLICT (account_id, request_id) DO NOTHING RETURNING request_id",
                {S(accountId), S(requestId), S(currency), amount, now});
            CurrencyResult result;
            if (claimed.Empty()) {
                SqlResult first = c.Exec(
                    "SELECT currency, amount, balance FROM currency_requests"
                    " WHERE account_id = $1 AND request_id = $2",
                    {S(accountId), S(requestId)});
                // A known id is accepted as a repeat only if the currency and amount equal those
                // of the first request; anything else is a different request under the same id.
                if (first.Empty() || first.Text(0, 0) != currency || first.Int(0, 1) != amount) {
                    result.status = CurrencyResult::Status::IdReused;
                    result.currency = S(currency);
                    return result;
                }
                // A repeat reports the balance stored after the first subtraction, not the present
                // one: 100 minus 30 answers 70 both times, even if the balance has moved since.
                result.balances[S(currency)] = first.Int(0, 2);
                return result;
            }
            // The upper limit plays no part in a subtraction, hence INT64_MAX. Too little money
            // throws, which also removes the claimed id, so the same request can succeed later.
            result =
                ApplyAllOrRollBack(c, accountId, {{S(currency), -amount}}, reason, INT64_MAX, now);
            // The claim was inserted with a balance of 0 because the result was not known yet.
            // Both statements commit together, so a repeat never reads that 0.
            c.Exec(
                "UPDATE currency_requests SET balance = $3 WHERE account_id = $1 AND request_id = "
                "$2",
                {S(accountId), S(requestId), result.balances[S(currency)]});
            return result;
        });
    } catch (const Abort<CurrencyResult>& abort) {
        return abort.result;
    }
}

ReceiptResult SqlStore::CreditReceipt(const ReceiptRecord& receipt,
                                      const std::vector<CurrencyChange>& grants,
                                      int64_t maxBalance) {
    try {
        return Transact([&](SqlConnection& c) {
            ReceiptResult result;
            // The order id is the primary key: a second insert of the same order does nothing,
            // and on PostgreSQL waits for the first to commit before it decides.
            SqlResult inserted = c.Exec(
                "INSERT INTO receipts (order_id, account_id, product_id, currency_code, price,"
                " created_at) VALUES ($1, $2, $3, $4, $5, $6)"
                " ON CONFLICT (order_id) DO NOTHING RETURNING order_id",
                {receipt.orderId, receipt.accountId, receipt.productId, receipt.currencyCode,
                 receipt.price, receipt.now});
            if (inserted.Empty()) {
                SqlResult owner = c.Exec("SELECT account_id FROM receipts WHERE order_id = $1",
                                         {receipt.orderId});
                // The account decides what a repeated order means: its own order was credited
                // before, another account's order is refused. Neither case changes a balance.
                bool same = !owner.Empty() && owner.Text(0, 0) == receipt.accountId;
                result.status = same ? ReceiptResult::Status::AlreadyCredited
                                     : ReceiptResult::Status::OwnedByOtherAccount;
                return result;
            }
            // ApplyAll is called directly because ApplyAllOrRollBack would throw an
            // Abort<CurrencyResult>, which the catch below does not take. The reason ties the
            // ledger rows to the order.
            CurrencyResult applied =
                ApplyAll(c, receipt.accountId, grants, "receipt " + receipt.orderId, maxBalance,
                         receipt.now);
            if (applied.status != CurrencyResult::Status::Ok) {
                // The throw also removes the receipt row, so the order does not count as credited
                // and can be sent again once there is room.
                throw Abort<ReceiptResult>{{ReceiptResult::Status::OverLimit, {}}};
            }
            result.balances = applied.balances;
            return result;
        });
    } catch (const Abort<ReceiptResult>& abort) {
        return abort.result;
    }
}

std::map<std::string, std::string> SqlStore::GetTitleData() {
    return Run([&](SqlConnection& c) {
        SqlResult r = c.Exec("SELECT data_key, data_value FROM title_data");
        std::map<std::string, std::string> out;
        for (size_t i = 0; i < r.Rows(); ++i)
            out[r.Text(i, 0)] = r.Text(i, 1);
        return out;
    });
}

void SqlStore::SetTitleData(const std::map<std::string, std::string>& data, bool replaceAll) {
    Transact([&](SqlConnection& c) {
        // Clearing and refilling share one transaction, so other connections see the old set or
        // the new one and never a gap. Without replaceAll, keys missing from data keep their
        // values.
        if (replaceAll) c.Exec("DELETE FROM title_data");
        for (auto& [key, value] : data) {
            c.Exec(
                "INSERT INTO title_data (data_key, data_value) VALUES ($1, $2)"
                " ON CONFLICT (data_key) DO UPDATE SET data_value = excluded.data_value",
                {key, value});
        }
        return 0;
    });
}

std::vector<CatalogItem> SqlStore::GetCatalog() {
    return Run([&](SqlConnection& c) {
        // The position column restores the order in which SetCatalog received the items.
        SqlResult r = c.Exec(
            "SELECT item_id, display_name, prices, grants FROM catalog_items ORDER BY position");
        std::vector<CatalogItem> out;
        for (size_t i = 0; i < r.Rows(); ++i)
            out.push_back(ItemFrom(r, i));
        return out;
    });
}

std::optional<CatalogItem> SqlStore::FindCatalogItem(std::string_view itemId) {
    return Run([&](SqlConnection& c) -> std::optional<CatalogItem> {
        SqlResult r = c.Exec(
            "SELECT item_id, display_name, prices, grants FROM catalog_items WHERE item_id = $1",
            {S(itemId)});
        // This test has to come first, because ItemFrom throws when row 0 does not exist.
        if (r.Empty()) return std::nullopt;
        return ItemFrom(r, 0);
    });
}

void SqlStore::SetCatalog(const std::vector<CatalogItem>& items) {
    Transact([&](SqlConnection& c) {
        c.Exec("DELETE FROM catalog_items");
        // Declared inside the function, so that a retried transaction numbers the items from 0
        // again.
        int64_t position = 0;
        for (const CatalogItem& item : items) {
            c.Exec(
                "INSERT INTO catalog_items (item_id, position, display_name, prices, grants)"
                " VALUES ($1, $2, $3, $4, $5)",
                {item.itemId, position++, item.displayName, AmountsText(item.prices),
                 AmountsText(item.grants)});
        }
        return 0;
    });
}

std::unique_ptr<Store> OpenStore(const std::string& url, size_t maxConnections,
                                 std::chrono::milliseconds sqliteBusyTimeout) {
    if (url.rfind("sqlite:", 0) == 0) {
        std::string path = url.substr(7);
        if (path.empty()) throw SqlError(SqlError::Kind::Other, "sqlite: needs a file path");
        auto writeLock = std::make_shared<std::mutex>();
        return std::make_unique<SqlStore>(
            [path, writeLock, sqliteBusyTimeout] {
                return OpenSqlite(path, writeLock, sqliteBusyTimeout);
            },
            maxConnections);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        return std::make_unique<SqlStore>([url] { return OpenPostgres(url); }, maxConnections);
    }
    throw SqlError(SqlError::Kind::Other,
                   "unknown database URL; use sqlite:PATH or postgresql://USER@HOST:PORT/DB");
}

}  // namespace pk::backend
