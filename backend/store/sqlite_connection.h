#pragma once
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "backend/store/sql_connection.h"
#include "backend/store/store.h"

namespace pk::backend {

// Opens (and creates) the SQLite file at `path`. Connections of one store share `writeLock`, so
// writers in this process queue on a mutex instead of spinning on SQLite's busy handler; the
// busy time-out still covers other processes (see OpenStore).
std::unique_ptr<SqlConnection> OpenSqlite(
    const std::string& path, std::shared_ptr<std::mutex> writeLock,
    std::chrono::milliseconds busyTimeout = kSqliteBusyTimeout);

}  // namespace pk::backend
