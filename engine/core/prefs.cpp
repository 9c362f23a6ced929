#include "engine/core/prefs.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "common/json_depth.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/small_file.h"

namespace pk {

Prefs::Prefs(std::string path) : path_(std::move(path)) {
    Load();
}

namespace {

// A few dozen keys take a few hundred bytes; a file far larger is not ours, and reading it
// whole could take all the memory there is.
constexpr size_t kMaxFileBytes = 1 << 20;

// The values in body; false when it is not an object of integers.
bool ParsePrefs(const std::string& body, std::map<std::string, int>& out) {
    // A damaged file nested deep enough would overflow the stack in the parser.
    if (JsonNestingDepth(body) > kMaxJsonDepth) return false;
    try {
        auto doc = nlohmann::json::parse(body);
        if (!doc.is_object()) return false;
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            const auto& v = it.value();
            if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int>::min() ||
                v.get<int64_t>() > std::numeric_limits<int>::max())
                return false;
            out[it.key()] = int(v.get<int64_t>());
        }
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    return true;
}

}  // namespace

void Prefs::Load() {
    values_.clear();
    if (path_.empty()) return;
    SmallFile file = ReadSmallFile(path_, kMaxFileBytes);
    if (file.status == SmallFile::Status::Missing) return;  // every key has its default
    std::string damage = file.problem;
    std::map<std::string, int> loaded;
    if (damage.empty() && !ParsePrefs(file.body, loaded)) damage = "is damaged";
    if (damage.empty()) {
        values_ = std::move(loaded);
        return;
    }
    std::error_code ec;
    std::string aside = KeepAside(path_, ec);
    if (aside.empty()) {
        // Written over, the player's settings would be gone for good.
        keepOff_ = true;
        log::Warning("preferences file " + path_ + " " + damage + "; using defaults (it cannot " +
                     "be moved aside: " + ec.message() + "; changes are not saved this run)");
        return;
    }
    log::Warning("preferences file " + path_ + " " + damage + "; using defaults (kept as " + aside +
                 ")");
}

namespace {

void WriteFile(const std::string& path, const std::string& body) {
    std::string problem;
    if (!WriteSmallFile(path, body, problem))
        log::Warning("cannot write preferences to " + path + ": " + problem);
}

}  // namespace

Prefs::~Prefs() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable()) writer_.join();
}

void Prefs::Save() {
    if (path_.empty() || keepOff_) return;
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : values_)
        doc[k] = v;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser build without threads: the file is in memory until the page keeps the data
    // folder, so writing it here costs next to nothing.
    WriteFile(path_, doc.dump(1) + "\n");
    if (keep_) keep_();
#else
    {
        std::lock_guard lock(mutex_);
        pending_ = doc.dump(1) + "\n";
        if (!writer_.joinable()) writer_ = std::thread([this] { WriteLoop(); });
    }
    wake_.notify_one();
#endif
}

void Prefs::WriteLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_) return;  // stopping with everything written
        std::string body = std::move(*pending_);
        pending_.reset();
        writing_ = true;
        lock.unlock();
        WriteFile(path_, body);
        lock.lock();
        writing_ = false;
        if (!pending_) written_.notify_all();
    }
}

void Prefs::Flush() {
    std::unique_lock lock(mutex_);
    written_.wait(lock, [this] { return !pending_ && !writing_; });
}

int Prefs::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Prefs::SetInt(const std::string& key, int value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    values_[key] = value;
    Save();
}

bool Prefs::HasKey(const std::string& key) const {
    return values_.count(key) > 0;
}

void Prefs::DeleteKey(const std::string& key) {
    if (values_.erase(key)) Save();
}

void Prefs::DeleteAll() {
    values_.clear();
    Save();
}

}  // namespace pk
