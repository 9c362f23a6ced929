#include "backend/store/sqlite_connection.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>
#include <unordered_map>

namespace pk::backend {
namespace {

class SqliteConnection : public SqlConnection {
  public:
    SqliteConnection(const std::string& path, std::shared_ptr<std::mutex> writeLock,
                     std::chrono::milliseconds busyTimeout)
        : writeLock_(std::move(writeLock)), busyTimeoutMs_(int(busyTimeout.count())) {
        int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw SqlError(SqlError::Kind::Unavailable,
                           "cannot open SQLite database " + path + ": " + message);
        }
        sqlite3_busy_timeout(db_, busyTimeoutMs_);
        // A file that opens but is no database fails here; the destructor will not run for a
        // constructor that throws, so the handle is closed before the error leaves.
        try {
            // WAL with synchronous=NORMAL: a commit has written its WAL frames to the operating
            // system before it returns, so a killed process (SIGKILL, crash) loses no
            // acknowledged write. Only a power loss or kernel crash can lose the last commits
            // before a checkpoint; servers that must survive that run on PostgreSQL.
            SetWalMode();
            ExecScript("PRAGMA synchronous=NORMAL");
            // A small page cache for each of the many pooled connections (the default 2 MB each
            // adds up to hundreds for a server's pool); the system's file cache holds the rest.
            ExecScript("PRAGMA cache_size=-512");
            ExecScript("PRAGMA foreign_keys=ON");
        } catch (...) {
            CloseAll();
            throw;
        }
    }

    ~SqliteConnection() override { CloseAll(); }

    SqlResult Exec(std::string_view sql, const std::vector<SqlParam>& params) override {
        sqlite3_stmt* stmt = Prepare(sql);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        for (size_t i = 0; i < params.size(); ++i) {
            std::string name = "$" + std::to_string(i + 1);
            // SQLite treats $1 as a parameter name, so the index is looked up by name; a $1 used
            // twice in the text has one index and is bound once.
            int index = sqlite3_bind_parameter_index(stmt, name.c_str());
            if (index == 0) continue;  // a parameter the statement does not use
            const SqlParam& p = params[i];
            if (auto* n = std::get_if<int64_t>(&p)) {
                sqlite3_bind_int64(stmt, index, *n);
            } else if (auto* s = std::get_if<std::string>(&p)) {
                sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()),
                                  SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(stmt, index);
            }
        }
        SqlResult result;
        int columns = sqlite3_column_count(stmt);
        for (;;) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                sqlite3_reset(stmt);
                Fail(rc);
            }
            std::vector<std::optional<std::string>> row(columns);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL) continue;
                // The text is fetched before its length, because fetching may convert a number to
                // text, and the byte count must describe the converted form.
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row[c] = std::string(text, sqlite3_column_bytes(stmt, c));
            }
            result.AddRow(std::move(row));
        }
        sqlite3_reset(stmt);
        return result;
    }

    SqlResult ExecWrite(std::string_view sql, const std::vector<SqlParam>& params) override {
        std::lock_guard lock(*writeLock_);
        return Exec(sql, params);
    }

    void Begin() override {
        lock_ = std::unique_lock(*writeLock_);
        try {
            // IMMEDIATE takes SQLite's write lock at once, so a transaction that reads first
            // cannot fail later when it turns to writing. If this throws, the mutex is given back,
            // since no transaction is open.
            ExecScript("BEGIN IMMEDIATE");
        } catch (...) {
            lock_ = {};
            throw;
        }
    }

    void Commit() override {
        // When COMMIT fails, the mutex stays held and the transaction may still be open; the
        // caller must then call Rollback, which clears both.
        ExecScript("COMMIT");
        lock_ = {};
    }

    void Rollback() override {
        // Some errors, a full disk among them, can make SQLite roll back by itself. Autocommit is
        // then on again, and a second ROLLBACK would be an error.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        lock_ = {};
    }

    void LockForMigration() override {}  // BEGIN IMMEDIATE already excludes other writers
    int64_t RowsWritten() const override { return sqlite3_total_changes64(db_); }
    bool Broken() const override { return false; }

  private:
    void CloseAll() {
        for (auto& [sql, stmt] : statements_)
            sqlite3_finalize(stmt);
        statements_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
    }

    sqlite3_stmt* Prepare(std::string_view sql) {
        std::string key(sql);
        auto it = statements_.find(key);
        if (it != statements_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) Fail(rc);
        statements_.emplace(std::move(key), stmt);
        return stmt;
    }

    // Switching a new file to WAL needs a moment of exclusive access, and SQLite answers a
    // second connection doing the same with "database is locked" without waiting: several
    // servers starting on one new file retry here for as long as the busy time-out.
    void SetWalMode() {
        for (int waited = 0;; waited += 10) {
            int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK) return;
            bool busy = (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
            if (!busy || waited >= busyTimeoutMs_) Fail(rc);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void ExecScript(const char* sql) {
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) Fail(rc);
    }

    [[noreturn]] void Fail(int rc) {
        int extended = sqlite3_extended_errcode(db_);
        std::string message = std::string("SQLite: ") + sqlite3_errmsg(db_);
        if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY) {
            throw SqlError(SqlError::Kind::UniqueViolation, message);
        }
        // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT is 517, or 2 * 256 + 5, and 5 is
        // SQLITE_BUSY.
        if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) {
            throw SqlError(SqlError::Kind::Unavailable, message);
        }
        if ((rc & 0xFF) == SQLITE_FULL) throw SqlError(SqlError::Kind::Full, message);
        throw SqlError(SqlError::Kind::Other, message);
    }

    sqlite3* db_ = nullptr;
    std::shared_ptr<std::mutex> writeLock_;
    int busyTimeoutMs_;
    // Owns the write mutex between Begin and Commit or Rollback, and is empty otherwise. Declared
    // after writeLock_, it is destroyed first, while the mutex still exists.
    std::unique_lock<std::mutex> lock_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path,
                                          std::shared_ptr<std::mutex> writeLock,
                                          std::chrono::milliseconds busyTimeout) {
    return std::make_unique<SqliteConnection>(path, std::move(writeLock), busyTimeout);
}

}  // namespace pk::backend
