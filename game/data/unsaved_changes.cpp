#include "game/data/unsaved_changes.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/small_file.h"
#include "engine/platform/persistent_storage.h"

namespace pk::game {
namespace {

using Json = nlohmann::ordered_json;
constexpr size_t kMaxFileBytes = 1 << 20;

}  // namespace

bool WriteUnsavedChanges(const std::string& path, const UnsavedChanges& c, std::string& problem) {
    Json out = {{"account", c.account},
                {"basePlayerData", c.basePlayerData},
                {"baseStageProgress", c.baseStageProgress},
                {"baseGold", c.baseGold}};
    if (c.playerData) out["playerData"] = *c.playerData;
    if (c.stageProgress) out["stageProgress"] = *c.stageProgress;
    if (c.gold) out["gold"] = *c.gold;
    if (!WriteSmallFile(path, out.dump(), problem)) return false;
    platform::MakeDataFolderStorage()->Flush({});  // a browser keeps its folder only when asked
    return true;
}

std::optional<UnsavedChanges> ReadUnsavedChanges(const std::string& path) {
    SmallFile file = ReadSmallFile(path, kMaxFileBytes);
    if (file.status == SmallFile::Status::Missing) return std::nullopt;
    Json in =
        file.status == SmallFile::Status::Read ? Json::parse(file.body, nullptr, false) : Json();
    auto text = [&](const char* key) { return in.contains(key) && in[key].is_string(); };
    if (in.is_object() && text("account") && text("basePlayerData") && text("baseStageProgress") &&
        in.value("baseGold", Json()).is_number_integer() &&
        (!in.contains("gold") || in["gold"].is_number_integer()) &&
        (!in.contains("playerData") || (text("playerData") && text("stageProgress")))) {
        UnsavedChanges c;
        c.account = in["account"].get<std::string>();
        c.basePlayerData = in["basePlayerData"].get<std::string>();
        c.baseStageProgress = in["baseStageProgress"].get<std::string>();
        c.baseGold = in["baseGold"].get<int>();
        if (in.contains("playerData")) {
            c.playerData = in["playerData"].get<std::string>();
            c.stageProgress = in["stageProgress"].get<std::string>();
        }
        if (in.contains("gold")) c.gold = in["gold"].get<int>();
        return c;
    }
    std::error_code error;
    std::string aside = KeepAside(path, error);
    log::Warning("unsaved changes: " + path + " " +
                 (file.problem.empty() ? "is damaged" : file.problem) + "; " +
                 (aside.empty() ? "left where it is" : "kept as " + aside));
    return std::nullopt;
}

void ForgetUnsavedChanges(const std::string& path) {
    std::remove(path.c_str());
}

}  // namespace pk::game
