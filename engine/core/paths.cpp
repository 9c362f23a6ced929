/*
 * Chooses and creates the data folder from the environment on each call, builds file paths inside
 * it, and renames damaged files to a free name beside the original.
 */
#include "engine/core/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

namespace pk {

std::string DataFolder() {
    namespace fs = std::filesystem;
    fs::path dir;
    // A variable that is set but empty counts as unset, so the next choice is tried.
    if (const char* d = std::getenv("PIXELKEEP_DATA_DIR"); d && *d) {
        dir = d;
    } else if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
        dir = fs::path(x) / "pixelkeep";
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        dir = fs::path(h) / ".local" / "share" / "pixelkeep";
    } else {
        dir = fs::temp_directory_path() / "pixelkeep";
    }
    // With an error code, failure to create the folder is logged instead of thrown, and the path
    // is still returned.
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) log::Warning("cannot create the data folder " + dir.string() + ": " + ec.message());
    return dir.string();
}

std::string DataPath(const std::string& fileName) {
    return (std::filesystem::path(DataFolder()) / fileName).string();
}

std::string KeepAside(const std::string& path, std::error_code& error) {
    namespace fs = std::filesystem;
    constexpr int kNames = 10;
    for (int n = 1; n <= kNames; ++n) {
        std::string aside = path + ".damaged" + (n == 1 ? "" : "." + std::to_string(n));
        // symlink_status does not follow links, so even a dangling link counts as a taken name.
        if (fs::exists(fs::symlink_status(aside, error))) continue;
        fs::rename(path, aside, error);
        return error ? std::string() : aside;
    }
    error = std::make_error_code(std::errc::file_exists);
    return {};
}

}  // namespace pk
