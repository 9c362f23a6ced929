#include "game/campaign/campaign.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "backend/client/client.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/autoplay/deploy_policy.h"
#include "game/battle/game_over_panel.h"
#include "game/battle/in_game_controller.h"
#include "game/campaign/progression_policy.h"
#include "game/content/art.h"
#include "game/data/data_controller.h"
#include "game/data/random_box_ui.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/lobby_scene.h"
#include "game/scenes/run_data.h"
#include "game/scenes/shell_objects.h"
#include "game/shell/scene_loader.h"

namespace pk::game {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60;
constexpr int64_t kCareerStart = 1'800'000'000;  // Unix seconds of the first login
constexpr int kStallLimit = 15;
constexpr int kFailuresBeforeFarming = 2;
constexpr auto kAnswerWallTime = std::chrono::seconds(10);

int StageIndex(const DataController& data) {
    int stage = 0;
    const std::string& key = data.StageProgress.Key;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), stage);
    return ec == std::errc() && end == key.data() + key.size() ? stage : 0;
}

struct BattleResult {
    bool started = false;
    bool clear = false;
    float clock = 0;
    int kills = 0;
    int goldReward = 0;
    int crystalsGranted = 0;
    int unitReward = 0;
    int deployed = 0;
};

class Career {
  public:
    explicit Career(const CampaignOptions& options) : options_(options) {
        dir_ = fs::temp_directory_path() / ("pixelkeep-campaign-" + std::to_string(::getpid()) +
                                            "-" + std::to_string(options.seed));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    ~Career() {
        engine_.reset();  // the backend's worker first, then its files
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    DataController& data() { return *data_; }

    bool Start(std::string& error) {
        // Everything the game writes (preferences, the embedded backend's default file) goes
        // to the career's own folder.
        ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        engine_ = std::make_unique<Engine>(EngineConfig{options_.seed, ""});
        engine_->drawn = false;  // a career is never shown
        Art();
        data_ = MakeDataControllerObject(*engine_, {});
        if (!data_ || DataController::Instance.get() != data_) {
            error = "another data controller is already running";
            return false;
        }
        if (!options_.makeBackend) {
            error = "no backend for the career";
            return false;
        }
        auto clock = clock_;
        data_->backend = options_.makeBackend(
            (dir_ / "career.sqlite").string(), options_.contentDir,
            [clock] { return kCareerStart + clock->load(); }, engine_->mainThread);
        RegisterGameScenes(*engine_, LaunchOptions{});
        BuildSoundManager(*engine_);
        RegisterLoadingUi();

        bool answered = false;
        backend::CallOwner owner;  // an answer after the wait must not reach these locals
        backend::LoginWithCustomIdRequest login;
        login.customId = "campaign-" + std::to_string(options_.seed);
        data_->backend->LoginWithCustomId(
            owner, login,
            [&](const backend::LoginAnswer& a) {
                data_->SetSignedIn(a);
                answered = true;
            },
            [&](const backend::Error& e) {
                error = "login: " + e.message;
                answered = true;
            });
        if (!WaitUntil([&] { return answered; }, 30) || !error.empty()) {
            if (error.empty()) error = "login: no answer";
            return false;
        }
        // Into the lobby as after a login: the loading screen, the four reads, the lobby.
        SceneLoader* loader = SceneLoader::Instance();
        if (!loader) {
            error = "no loading screen";
            return false;
        }
        loader->LoadScene(kLobbySceneName, true);
        if (!WaitUntil([&] { return InLobby(); }, 60)) {
            error = "the lobby did not open after the login";
            return false;
        }
        ProgressionPolicy::ChooseFormation(*data_);
        return true;
    }

    BattleResult Play(int stage, uint64_t seed) {
        BattleResult r;
        // Each battle from its own seed, so that what the lobby draws (boxes) does not reshuffle
        // every battle after it.
        engine_->random.Seed(seed);
        data_->StartButton(stage);
        auto running = [] {
            InGameController* game = InGameController::Instance.get();
            return game && game->gameState;
        };
        if (!WaitUntil(running, 30)) return r;
        r.started = true;
        InGameController* game = InGameController::Instance.get();
        DeployPolicy player(Policy::Default, seed, 0);
        for (int frame = 0; frame < 60 * 700 && game->gameState; ++frame) {
            Frames(1);
            player.Act(*engine_);
        }
        r.deployed = player.deployed();
        r.clock = game->time;
        r.kills = game->killedEnemiesCount;
        r.clear = game->Cleared();
        GameOverPanel* panel = game->gameOver.get();
        if (!panel || game->gameState) return r;
        r.goldReward = panel->gold;

        int crystalsBefore = data_->crystal;
        panel->GoLobbySceneButton();
        if (r.clear) r.unitReward = CloseReveal();
        WaitForSceneChange();
        // The crystal grant is answered after the payout; a refusal leaves the count as it was.
        int minutes = int(r.clock) / 60;
        if (minutes > 0) WaitUntil([&] { return data_->crystal > crystalsBefore; }, 5);
        r.crystalsGranted = data_->crystal - crystalsBefore;
        return r;
    }

    Spending Spend() {
        ProgressionPolicy policy([this](const std::function<bool()>& done,
                                        float seconds) { return WaitUntil(done, seconds); },
                                 [this] { return CloseReveal(); });
        Spending spent = policy.Spend(*data_);
        return spent;
    }

    // Battle time at 1× so far.
    double playSeconds = 0;

  private:
    // Before each frame the backend answers every call made so far, so each answer lands in
    // the frame after its call and a career repeats exactly on any machine.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            if (!data_->backend->WaitForAnswers(kAnswerWallTime))
                log::Error("campaign: the backend has not answered in 10 s");
            engine_->Step(kFrame);
            clock_->store(int64_t(engine_->time.unscaledTime));
        }
    }

    // Plays frames until done() holds or the seconds of play have passed.
    bool WaitUntil(const std::function<bool()>& done, float seconds) {
        for (int frame = 0; frame < int(seconds / kFrame); ++frame) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    bool InLobby() const { return SceneLoader::Settled(*engine_, kLobbySceneName); }

    void WaitForSceneChange() {
        WaitUntil(
            [] {
                SceneLoader* loader = SceneLoader::Instance();
                return !loader || !loader->changing();
            },
            20);
    }

    // Closes the reveal screen once its close button shows; the unit it revealed.
    int CloseReveal() {
        RandomBoxUI* ui = nullptr;
        bool shown = WaitUntil(
            [&] {
                ui = engine_->FindObjectOfType<RandomBoxUI>();
                return ui && ui->closeButton && ui->closeButton->activeInHierarchy();
            },
            5);
        if (!shown) return 0;
        int unit = ui->unitNum;
        ui->OnCloseButton();
        Frames(2);
        WaitForSceneChange();
        return unit;
    }

    CampaignOptions options_;
    fs::path dir_;
    std::shared_ptr<std::atomic<int64_t>> clock_ = std::make_shared<std::atomic<int64_t>>(0);
    std::unique_ptr<Engine> engine_;
    DataController* data_ = nullptr;
};

nlohmann::ordered_json FormationJson(const DataController& data) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (const FormationRow& row : data.selectedUnit)
        if (row[0] != 0) rows.push_back({row[0], row[1], row[2]});
    return rows;
}

}  // namespace

nlohmann::ordered_json CampaignSummary::ToJson() const {
    nlohmann::ordered_json stages = nlohmann::ordered_json::array();
    for (const StageClear& c : clears)
        stages.push_back({{"stage", c.stage},
                          {"firstClearBattle", c.battle},
                          {"battlesOnStage", c.battlesOnStage},
                          {"playSeconds", c.playSeconds}});
    bool longer = true;
    for (size_t i = 2; i < clears.size(); ++i)
        longer = longer && clears[i].battlesOnStage > clears[i - 1].battlesOnStage;
    bool lastCleared = int(clears.size()) == stageCount && stageCount > 0;
    int lastBattle = lastCleared ? clears.back().battle : 0;
    nlohmann::ordered_json out = {
        {"summary", true},
        {"ok", ok},
        {"battles", battles},
        {"playSeconds", playSeconds},
        {"stagesCleared", clears.size()},
        {"stages", stages},
        {"levelUps", levelUps},
        {"upgrades", upgrades},
        {"boxes", boxes},
        {"goldPackages", goldPackages},
        {"longestStall", longestStall},
        {"goldOverTime", gold},
        {"crystalsOverTime", crystals},
        {"curve",
         {{"firstStageInFirstBattle", !clears.empty() && clears[0].battle == 1},
          {"eachStageLongerThanTheOneBefore", longer},
          {"noStallOf15", longestStall < kStallLimit},
          {"lastStageWithin40To150", lastBattle >= 40 && lastBattle <= 150}}},
    };
    if (!ok) out["error"] = error;
    return out;
}

CampaignSummary RunCampaign(const CampaignOptions& options,
                            const std::function<void(const nlohmann::ordered_json&)>& onBattle) {
    CampaignSummary s;
    Career career(options);
    if (!career.Start(s.error)) return s;
    s.ok = true;
    DataController& data = career.data();
    s.stageCount = std::min(int(data.StageInfo.size()), data.maxStage + 1);
    int until = options.untilStage < 0 ? s.stageCount - 1 : options.untilStage;
    int stall = 0, sinceClear = 0, failures = 0;
    for (int battle = 1; battle <= options.maxBattles; ++battle) {
        int frontier = StageIndex(data);
        if (frontier > until || frontier >= s.stageCount) break;
        // The furthest stage open; after failing it twice in a row, one sure clear of the stage
        // before, for its unit and its better pay.
        bool farming = failures >= kFailuresBeforeFarming && frontier > 0;
        int stage = farming ? frontier - 1 : frontier;
        int goldBefore = data.gold;
        BattleResult r = career.Play(stage, options.seed * 100003 + uint64_t(battle));
        if (!r.started) {
            s.ok = false;
            s.error = "battle " + std::to_string(battle) + " did not start";
            break;
        }
        s.battles = battle;
        s.playSeconds += r.clock;
        ++sinceClear;
        bool firstClear = StageIndex(data) > frontier;
        failures = farming ? 0 : r.clear ? 0 : failures + 1;
        int goldAfterBattle = data.gold;
        Spending spent = career.Spend();
        s.levelUps += spent.levelUps;
        s.upgrades += spent.upgrades;
        s.boxes += spent.boxes;
        s.goldPackages += spent.goldPackages;
        s.gold.push_back(data.gold);
        s.crystals.push_back(data.crystal);
        if (firstClear) s.clears.push_back({frontier, battle, sinceClear, s.playSeconds});
        if (firstClear) sinceClear = 0;
        stall = firstClear || spent.levelUps > 0 || spent.upgrades > 0 ? 0 : stall + 1;
        s.longestStall = std::max(s.longestStall, stall);

        nlohmann::ordered_json line = {
            {"battle", battle},
            {"stage", stage},
            {"farming", farming},
            {"outcome", r.clear ? "clear" : "fail"},
            {"clock", r.clock},
            {"kills", r.kills},
            {"deployed", r.deployed},
            {"goldReward", r.goldReward},
            {"goldPaid", goldAfterBattle - goldBefore},
            {"crystalsGranted", r.crystalsGranted},
            {"unitReward", r.unitReward},
            {"firstClear", firstClear},
            {"levelUps", spent.levelUps},
            {"upgrades", spent.upgrades},
            {"boxes", spent.boxes},
            {"goldPackages", spent.goldPackages},
            {"gold", data.gold},
            {"crystal", data.crystal},
            {"unitsOwned", data.HeroDictionary.size()},
            {"formation", FormationJson(data)},
            {"playSeconds", s.playSeconds},
        };
        onBattle(line);
        if (firstClear && frontier >= until) break;
    }
    return s;
}

}  // namespace pk::game
