#pragma once
#include "backend/store/sql_connection.h"

namespace pk::backend {

// Brings the schema up to date: each numbered migration runs once, in its own transaction,
// and is recorded in schema_migrations. Fails when the database is newer than this program.
void RunMigrations(SqlConnection& conn);

// The highest migration number this program knows.
int LatestSchemaVersion();

}  // namespace pk::backend
