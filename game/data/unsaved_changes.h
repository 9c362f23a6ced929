#pragma once
// What the backend had not confirmed when the game quit, kept in the data folder until the
// next start: the whole stored objects and gold as they were in memory, and the backend's copy
// they were made on (what the game last read or had confirmed). At the next start the lobby
// entry compares that copy with what the backend holds now: the same, and the kept change is
// taken and sent; already the kept change, and it had landed after all; anything else, and
// another device has written since: the backend's copy wins. Written atomically.
#include <optional>
#include <string>

namespace pk::game {

struct UnsavedChanges {
    std::string account;
    // "PlayerData" and "StageProgress" as JSON texts, when a save of them was unconfirmed.
    std::optional<std::string> playerData, stageProgress;
    std::optional<int> gold;
    // The backend's copy the changes were made on ("" for an object it did not have).
    std::string basePlayerData, baseStageProgress;
    int baseGold = 0;
};

bool WriteUnsavedChanges(const std::string& path, const UnsavedChanges& changes,
                         std::string& problem);
// Nothing when there is no file; a damaged one is kept aside.
std::optional<UnsavedChanges> ReadUnsavedChanges(const std::string& path);
void ForgetUnsavedChanges(const std::string& path);

}  // namespace pk::game
