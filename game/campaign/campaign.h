#pragma once
// A new player's career played headless with the real game: a fresh account on an embedded
// backend of its own (a SQLite file in a temporary folder, seeded from the content folder),
// the lobby-entry reads, then battle after battle through the stage start, the battle scene
// with the simulator's deployment policy, the result panel's payout and the reward reveal,
// and between battles the progression policy's spending. The player plays the furthest stage
// open; after two failures there in a row it replays the stage before once. The backend's clock is
// the career's play clock, so its pacing of battle rewards sees the game as played at 1×.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pk {
class MainThreadQueue;
}
namespace pk::backend {
class Client;
}

namespace pk::game {

// Makes a career's backend: an embedded one over the SQLite file databasePath, seeded from
// contentDir (empty: the content the backend finds itself), whose time rules read `clock`
// (Unix seconds). The program makes it (apps/shared): the game's code builds no backend.
using CareerBackendMaker = std::function<std::unique_ptr<backend::Client>(
    const std::string& databasePath, const std::string& contentDir, std::function<int64_t()> clock,
    MainThreadQueue& queue)>;

struct CampaignOptions {
    uint64_t seed = 1;
    int maxBattles = 200;
    // Stop once this stage is first cleared; -1: the last stage.
    int untilStage = -1;
    std::string contentDir;  // seeds the career's backend; empty: the backend finds its own
    CareerBackendMaker makeBackend;
};

struct StageClear {
    int stage = 0;
    int battle = 0;          // the battle (counted from 1) that first cleared it
    int battlesOnStage = 0;  // battles since the previous stage's first clear
    double playSeconds = 0;  // battle time at 1× until then
};

struct CampaignSummary {
    bool ok = false;
    std::string error;
    int battles = 0;
    double playSeconds = 0;
    std::vector<StageClear> clears;
    // After every battle: gold and crystals held.
    std::vector<int> gold, crystals;
    // The longest run of battles with no new clear, level-up or upgrade.
    int longestStall = 0;
    int levelUps = 0, upgrades = 0, boxes = 0, goldPackages = 0;
    int stageCount = 0;

    nlohmann::ordered_json ToJson() const;
};

// Plays the career; onBattle gets one JSON object per battle as it ends.
CampaignSummary RunCampaign(const CampaignOptions& options,
                            const std::function<void(const nlohmann::ordered_json&)>& onBattle);

}  // namespace pk::game
