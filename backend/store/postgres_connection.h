#pragma once
#include <memory>
#include <string>

#include "backend/store/sql_connection.h"

namespace pk::backend {

// Connects with a libpq connection string or URL ("postgresql://user@host:port/db").
std::unique_ptr<SqlConnection> OpenPostgres(const std::string& url);

}  // namespace pk::backend
