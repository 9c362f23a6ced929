#pragma once
// The title's default content: the balance tables (title data) and the catalog, as JSON files
// in the content folder. Files are checked like operator calls.
#include <string>
#include <vector>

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

// What is wrong with dir as a content folder ("" when both files are there and read as title
// data and a catalog).
std::string ContentProblem(const std::string& dir);

struct ContentSearch {
    std::string folder;                 // the first valid folder; empty when none is
    std::vector<std::string> lookedIn;  // every folder looked at before it, with its problem
    // "no content found; looked in: DIR (no title-data.json), ..." for the refusal.
    std::string Report() const;
};

// PIXELKEEP_CONTENT_DIR when set, then content/ in each of the shared file folders
// (common/program_folders.h): beside the program, the install prefix's share/pixelkeep, ...
ContentSearch FindContent();

}  // namespace pk::backend
