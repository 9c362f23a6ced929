/*
 * Turns the JSON files of a content folder into request structs and uses them to fill a store that
 * has neither title data nor a catalog. Each file is read whole, parsed to a JSON object and
 * converted to its request type. Both parsing steps catch ApiError and throw it again with the
 * same code and the file's path in front, so the message tells which file is bad.
 */
#include "backend/service/content.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "backend/api/json.h"

namespace pk::backend {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

template <class T>
T ParseFile(const std::string& path, const Json& j) {
    try {
        return FromJsonAs<T>(j);
    } catch (const ApiError& e) {
        throw ApiError(e.code(), path + ": " + e.what());
    }
}

Json ParseFileJson(const std::string& path) {
    try {
        return ParseObject(ReadFile(path));
    } catch (const ApiError& e) {
        throw ApiError(e.code(), path + ": " + e.what());
    }
}

}  // namespace

SetTitleDataRequest ReadTitleDataFile(const std::string& path) {
    Json file = ParseFileJson(path);
    Json data = Json::object();
    for (auto& [key, value] : file.items()) {
        // A string goes in without its JSON quotes, while the number 5 becomes the text "5" and a
        // nested table becomes its compact JSON text.
        data[key] = value.is_string() ? value : Json(value.dump());
    }
    return ParseFile<SetTitleDataRequest>(path, Json{{"data", data}, {"replaceAll", true}});
}

SetCatalogRequest ReadCatalogFile(const std::string& path) {
    return ParseFile<SetCatalogRequest>(path, ParseFileJson(path));
}

std::string SeedIfEmpty(Store& store, const std::string& contentDir) {
    namespace fs = std::filesystem;
    std::string done;
    // With either one present nothing is loaded and the returned text stays empty, so content
    // already in the store is not replaced by the files.
    if (store.GetTitleData().empty() && store.GetCatalog().empty()) {
        fs::path titleData = fs::path(contentDir) / kTitleDataFile;
        fs::path catalog = fs::path(contentDir) / kCatalogFile;
        if (fs::exists(titleData)) {
            store.SetTitleData(ReadTitleDataFile(titleData.string()).data, true);
            done += "loaded " + titleData.string();
        }
        if (fs::exists(catalog)) {
            store.SetCatalog(ReadCatalogFile(catalog.string()).items);
            done += std::string(done.empty() ? "" : "; ") + "loaded " + catalog.string();
        }
        if (done.empty()) done = "no content files in " + contentDir;
    }
    return done;
}

}  // namespace pk::backend
