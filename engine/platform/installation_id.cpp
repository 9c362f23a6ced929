#include "engine/platform/installation_id.h"

#include <filesystem>
#include <system_error>

#include "common/secure_random.h"
#include "engine/core/paths.h"
#include "engine/core/small_file.h"

namespace pk::platform {
namespace {

constexpr size_t kIdBytes = 16;
constexpr size_t kMaxFileBytes = 256;  // anything longer is not ours

bool IsId(const std::string& text) {
    if (text.size() != kIdBytes * 2) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

InstallationIdFile ReadInstallationId(const std::string& path) {
    InstallationIdFile out;
    SmallFile file = ReadSmallFile(path, kMaxFileBytes);
    if (file.status == SmallFile::Status::Missing) return out;
    out.state = InstallationIdFile::State::Damaged;
    if (file.status == SmallFile::Status::Unreadable) {
        out.reason = "it " + file.problem;
        return out;
    }
    std::string content = std::move(file.body);
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r'))
        content.pop_back();
    if (!IsId(content)) {
        out.reason = "it does not hold an identifier";
        return out;
    }
    out.state = InstallationIdFile::State::Found;
    out.id = content;
    return out;
}

bool CreateInstallationId(const std::string& path, std::string& id, std::string& error) {
    namespace fs = std::filesystem;
    std::string fresh;
    try {
        fresh = SecureRandomHex(kIdBytes);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    std::error_code ec;
    fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (fs::exists(target, ec)) {
        if (KeepAside(path, ec).empty()) {
            error = "cannot move the old file aside: " + ec.message();
            return false;
        }
    }
    // Whoever reads it can sign in as this player: for the owner's eyes only.
    std::string problem;
    if (!WriteSmallFile(path, fresh + "\n", problem, 0600)) {
        error = path + " " + problem;
        return false;
    }
    id = fresh;
    return true;
}

}  // namespace pk::platform
