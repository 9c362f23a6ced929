// The browser build keeps its data in SQLite only; libpq is not built for it.
#include "backend/store/postgres_connection.h"

namespace pk::backend {

std::unique_ptr<SqlConnection> OpenPostgres(const std::string&) {
    throw SqlError(SqlError::Kind::Other, "this build has no PostgreSQL; use sqlite:PATH");
}

}  // namespace pk::backend
