#include "backend/service/content.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "backend/api/json.h"
#include "common/program_folders.h"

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
    if (contentDir.empty()) return "no content folder";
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

std::string ContentProblem(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return "not a folder";
    for (const char* name : {kTitleDataFile, kCatalogFile})
        if (!fs::is_regular_file(fs::path(dir) / name, ec)) return std::string("no ") + name;
    try {
        ReadTitleDataFile((fs::path(dir) / kTitleDataFile).string());
        ReadCatalogFile((fs::path(dir) / kCatalogFile).string());
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

std::string ContentSearch::Report() const {
    std::string text = "no content found; looked in:";
    for (const std::string& line : lookedIn)
        text += "\n  " + line;
    return text;
}

ContentSearch FindContent() {
    std::vector<std::string> candidates;
    if (const char* dir = std::getenv("PIXELKEEP_CONTENT_DIR"); dir && *dir)
        candidates.push_back(dir);
    for (const std::string& folder : SharedFileFolders())
        candidates.push_back((std::filesystem::path(folder) / "content").string());
    ContentSearch search;
    for (const std::string& dir : candidates) {
        std::string problem = ContentProblem(dir);
        if (problem.empty()) {
            search.folder = dir;
            return search;
        }
        search.lookedIn.push_back(dir + " (" + problem + ")");
    }
    return search;
}

}  // namespace pk::backend
