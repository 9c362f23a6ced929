#include "backend/store/postgres_connection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace pk::backend {
namespace {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

class PostgresConnection : public SqlConnection {
  public:
    explicit PostgresConnection(const std::string& url) {
        conn_ = PQconnectdb(url.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            // libpq's message names host and port, never the password.
            std::string message = PQerrorMessage(conn_);
            // The message is copied first because PQfinish frees it. Closing here is needed too:
            // the destructor does not run when a constructor throws.
            PQfinish(conn_);
            conn_ = nullptr;
            while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
                message.pop_back();
            }
            throw SqlError(SqlError::Kind::Unavailable, "cannot connect to PostgreSQL: " + message);
        }
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
    }

    ~PostgresConnection() override { PQfinish(conn_); }

    SqlResult Exec(std::string_view sql, const std::vector<SqlParam>& params) override {
        const std::string& name = Prepare(sql, static_cast<int>(params.size()));
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            if (auto* n = std::get_if<int64_t>(&params[i])) {
                texts[i] = std::to_string(*n);
                values[i] = texts[i].c_str();
            } else if (auto* s = std::get_if<std::string>(&params[i])) {
                values[i] = s->c_str();
            }
        }
        ResultPtr res(PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()),
                                     values.data(), nullptr, nullptr, 0));
        Check(res.get());
        // The rows an INSERT, UPDATE or DELETE touched (with RETURNING too); a SELECT reports
        // the rows it read, which is no write.
        const char* changed = PQcmdTuples(res.get());
        if (*changed && std::strncmp(PQcmdStatus(res.get()), "SELECT", 6) != 0) {
            rowsWritten_ += std::strtoll(changed, nullptr, 10);
        }
        SqlResult result;
        int rows = PQntuples(res.get());
        int cols = PQnfields(res.get());
        for (int r = 0; r < rows; ++r) {
            std::vector<std::optional<std::string>> row(cols);
            for (int c = 0; c < cols; ++c) {
                if (!PQgetisnull(res.get(), r, c)) {
                    row[c] = std::string(PQgetvalue(res.get(), r, c), PQgetlength(res.get(), r, c));
                }
            }
            result.AddRow(std::move(row));
        }
        return result;
    }

    SqlResult ExecWrite(std::string_view sql, const std::vector<SqlParam>& params) override {
        return Exec(sql, params);
    }

    void Begin() override { Simple("BEGIN"); }
    void Commit() override { Simple("COMMIT"); }
    void Rollback() override {
        if (PQstatus(conn_) == CONNECTION_OK) ResultPtr(PQexec(conn_, "ROLLBACK"));
    }
    void LockForMigration() override { Simple("SELECT pg_advisory_xact_lock(747001)"); }
    bool Broken() const override { return PQstatus(conn_) != CONNECTION_OK; }
    int64_t RowsWritten() const override { return rowsWritten_; }

    // An idle connection has nothing to read (no notifications are asked for): anything that
    // arrived is the server's goodbye (a restart's "terminating connection") or the end of
    // the stream.
    bool Alive() override {
        if (Broken()) return false;
        // A zero timeout makes this a check without waiting. Only a result of 0, nothing readable
        // and no hang-up, counts as alive.
        pollfd p{PQsocket(conn_), POLLIN, 0};
        return poll(&p, 1, 0) == 0;
    }

  private:
    // Names follow the cache size: s1, then s2. A text is cached only after Check passes, so a
    // failed prepare is tried again next time. The returned reference survives later insertions,
    // since unordered_map does not move its elements.
    const std::string& Prepare(std::string_view sql, int nParams) {
        std::string key(sql);
        auto it = statements_.find(key);
        if (it != statements_.end()) return it->second;
        std::string name = "s" + std::to_string(statements_.size() + 1);
        ResultPtr res(PQprepare(conn_, name.c_str(), key.c_str(), nParams, nullptr));
        Check(res.get());
        return statements_.emplace(std::move(key), std::move(name)).first->second;
    }

    void Simple(const char* sql) {
        ResultPtr res(PQexec(conn_, sql));
        Check(res.get());
    }

    // The order matters: a full disk is picked out first, then a lost connection outranks whatever
    // code came with it. rfind at position 0 is a prefix test, so "57P01", a server shutdown,
    // becomes Unavailable. A null result counts as a fatal error and takes its message from the
    // connection.
    void Check(PGresult* res) {
        ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
        const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        std::string message =
            std::string("PostgreSQL: ") + (primary ? primary : PQerrorMessage(conn_));
        std::string code = state ? state : "";
        if (code == "53100") throw SqlError(SqlError::Kind::Full, message);
        if (PQstatus(conn_) != CONNECTION_OK || code.rfind("08", 0) == 0 ||
            code.rfind("57P", 0) == 0 || code == "53300") {
            throw SqlError(SqlError::Kind::Unavailable, message);
        }
        if (code == "23505") throw SqlError(SqlError::Kind::UniqueViolation, message);
        // Serialization failure and deadlock: the server undid the work, so the whole transaction
        // can be run again.
        if (code == "40001" || code == "40P01") throw SqlError(SqlError::Kind::Retry, message);
        throw SqlError(SqlError::Kind::Other, message);
    }

    PGconn* conn_ = nullptr;
    int64_t rowsWritten_ = 0;
    std::unordered_map<std::string, std::string> statements_;
};

}  // namespace

std::unique_ptr<SqlConnection> OpenPostgres(const std::string& url) {
    return std::make_unique<PostgresConnection>(url);
}

}  // namespace pk::backend
