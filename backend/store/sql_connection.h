#pragma once
// One database connection, SQLite or PostgreSQL, behind the few calls the store needs. SQL is
// written once for both: parameters are $1, $2, ... (PostgreSQL's form, which SQLite reads as
// named parameters). A connection is used by one thread at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pk::backend {

using SqlParam = std::variant<std::monostate, int64_t, std::string>;

// Every cell as text (PostgreSQL's wire form); Int parses it.
class SqlResult {
  public:
    size_t Rows() const { return rows_.size(); }
    bool Empty() const { return rows_.empty(); }
    bool Null(size_t row, size_t col) const { return !rows_.at(row).at(col).has_value(); }
    const std::string& Text(size_t row, size_t col) const;
    int64_t Int(size_t row, size_t col) const;
    std::optional<std::string> OptionalText(size_t row, size_t col) const {
        return rows_.at(row).at(col);
    }

    void AddRow(std::vector<std::optional<std::string>> row) { rows_.push_back(std::move(row)); }

  private:
    std::vector<std::vector<std::optional<std::string>>> rows_;
};

class SqlError : public std::runtime_error {
  public:
    enum class Kind {
        Other,
        UniqueViolation,  // a unique or primary key constraint refused the row
        Retry,            // serialization failure or deadlock: run the transaction again
        Unavailable,      // the connection is gone or the database is busy
        Full,             // the disk (or the database's size limit) is full
    };
    SqlError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

class SqlConnection {
  public:
    virtual ~SqlConnection() = default;
    virtual SqlResult Exec(std::string_view sql, const std::vector<SqlParam>& params = {}) = 0;
    // One writing statement as its own transaction: no BEGIN and COMMIT round trips on
    // PostgreSQL; on SQLite it queues on the write lock like Begin().
    virtual SqlResult ExecWrite(std::string_view sql, const std::vector<SqlParam>& params) = 0;
    // A write transaction. SQLite takes its write lock at once (BEGIN IMMEDIATE), so two
    // writers never dead-lock upgrading a read lock.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Called inside the migration transaction: keeps two servers starting at once from
    // migrating the same database together.
    virtual void LockForMigration() = 0;
    // Rows inserted, changed or deleted by this connection so far, committed or not: a
    // transaction that leaves it unchanged wrote nothing.
    virtual int64_t RowsWritten() const = 0;
    // True once the connection cannot be used again (the pool then drops it).
    virtual bool Broken() const = 0;
    // Checked before an idle pooled connection is handed out, without a round trip: false
    // when the server has closed it meanwhile (a database restart), so no statement is sent
    // on it and lost.
    virtual bool Alive() { return !Broken(); }
};

}  // namespace pk::backend
