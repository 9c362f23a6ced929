#pragma once
// The title's default content: the balance tables (title data) and the catalog, as JSON files
// in the content folder. Files are checked like operator calls.
#include <string>

#include "backend/api/types.h"
#include "backend/store/store.h"

namespace pk::backend {

inline constexpr const char* kTitleDataFile = "title-data.json";
inline constexpr const char* kCatalogFile = "catalog.json";

// A JSON object of key -> value; a string value is stored as it is, any other value as its
// JSON text (so the tables can be written as JSON in the file). Replaces all title data.
// Throws ApiError (bad content) or std::runtime_error (unreadable file).
SetTitleDataRequest ReadTitleDataFile(const std::string& path);
// {"items": [{"itemId", "displayName", "prices": {code: n}, "grants": {code: n}}, ...]}
SetCatalogRequest ReadCatalogFile(const std::string& path);

// For a new database: loads the title data and the catalog from contentDir when the database
// has none of either; files that do not exist are skipped. Returns what it did, for the log.
std::string SeedIfEmpty(Store& store, const std::string& contentDir);

}  // namespace pk::backend
