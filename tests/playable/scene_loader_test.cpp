#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/data/data_controller.h"
#include "game/shell/resources.h"
#include "game/shell/scene_loader.h"
#include "game/shell/sound_manager.h"
#include "tests/playable/play_fixture.h"

namespace pk::game::testing {
namespace {

constexpr float kFrame = 1.0f / 60;

// Builds the smallest loader that can run: a canvas with a group that starts fully transparent and
// a label for the percentage. Both are assigned to the loader's fields here, and the tests read
// them back through those fields.
Template LoaderTemplate() {
    return Template{SceneLoader::kResourceName, [](Engine& e) {
                        GameObject* root = CreateCanvas(e, SceneLoader::kResourceName);
                        auto* group = root->AddComponent<CanvasGroup>();
                        group->alpha = 0;
                        auto* loader = root->AddComponent<SceneLoader>();
                        loader->sceneLoaderCanvasGroup = group;
                        loader->progressText =
                            CreateUIObject(e, "Percent", root)->AddComponent<Text>();
                        return root;
                    }};
}

// The log is declared before the engine, so it is destroyed after it and still collects what the
// engine logs while closing down.
struct Loading {
    LogLines log;
    Engine engine{EngineConfig{3, ""}};
    DataController* data = nullptr;
    AudioSource* lobbyMusic = nullptr;
    AudioSource* battleMusic = nullptr;
    int lobbyBuilds = 0;

    Loading() {
        // The template must be registered before the first call to SceneLoader::Instance, which
        // creates the loader from it.
        Resources::Register(SceneLoader::kResourceName, LoaderTemplate());
        data = engine.CreateObject("DataController")->AddComponent<DataController>();
        // The data controller has to outlive the scene changes, since tests read its isLoading
        // flag after the old scene is gone.
        engine.DontDestroyOnLoad(data->gameObject());
        GameObject* music = engine.CreateObject("Sound Manager");
        lobbyMusic = music->AddComponent<AudioSource>();
        battleMusic = music->AddComponent<AudioSource>();
        auto clip = std::make_shared<AudioClip>();
        clip->sampleRate = 100;
        // 6000 samples at 100 per second make 60 s of sound, so a source that has stopped was
        // stopped by the code and did not run out of clip.
        clip->samples.assign(6000, 0.1f);
        lobbyMusic->clip = battleMusic->clip = clip;
        auto* sound = music->AddComponent<SoundManager>();
        sound->lobbyAudio = lobbyMusic;
        sound->inGameAudio = battleMusic;

        engine.scenes.Register("InGame", [](Engine& e) { e.CreateObject("Battle Thing"); });
        engine.scenes.Register("Lobby", [this](Engine& e) {
            ++lobbyBuilds;
            e.CreateObject("Lobby Thing");
        });
        engine.scenes.LoadScene("InGame");
        Step();
        sound->PlayInGameBGM();
    }
    // The registry is shared between tests, so the template is taken out again when a test ends.
    ~Loading() { Resources::Clear(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Step(kFrame);
    }
    SceneLoader& loader() { return *SceneLoader::Instance(); }
    // Steps until the change is over; returns the seconds it took (or -1 after 20 s).
    float RunToEnd() {
        // The count starts when this is called, so frames stepped before it are not included. At
        // least one frame is always stepped; a change that ends on the 206th returns 206/60, about
        // 3.43 s.
        for (int i = 1; i <= 20 * 60; ++i) {
            Step();
            if (!loader().changing()) return i * kFrame;
        }
        return -1;
    }
    std::string Shown() { return loader().progressText->text; }
};

// Cuts off the last character and reads the rest, so "45%" gives 45. The label must already hold a
// number, because stoi throws on empty or other text.
int Percent(const std::string& shown) {
    return std::stoi(shown.substr(0, shown.size() - 1));
}

// The true argument makes the search include inactive objects. It is needed at the end, where the
// loader has switched its object off but must still be found exactly once.
TEST(SceneLoader, MadeFromTheResourceOnFirstUseAndKept) {
    Loading l;
    EXPECT_EQ(l.engine.FindObjectOfType<SceneLoader>(true), nullptr);
    SceneLoader* loader = SceneLoader::Instance();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(SceneLoader::Instance(), loader);
    loader->LoadScene("Lobby", false);
    l.RunToEnd();
    EXPECT_EQ(l.engine.scenes.activeSceneName(), "Lobby");
    EXPECT_EQ(SceneLoader::Instance(), loader) << "the loader survives the change";
    EXPECT_FALSE(loader->gameObject()->activeSelf());
    EXPECT_EQ(l.engine.FindObjectsOfType<SceneLoader>(true).size(), 1u);
}

// The scene's builder instantiates a second loader while the first is still running the change.
// One frame after the end, only the first may be left, and Instance must still point to it.
TEST(SceneLoader, ASceneThatBringsItsOwnLoaderLosesIt) {
    Loading l;
    SceneLoader* kept = SceneLoader::Instance();
    l.engine.scenes.Register("WithLoader", [](Engine& e) { e.Instantiate(LoaderTemplate()); });
    kept->LoadScene("WithLoader", false);
    l.RunToEnd();
    l.Step();
    EXPECT_EQ(l.engine.scenes.activeSceneName(), "WithLoader");
    EXPECT_EQ(SceneLoader::Instance(), kept);
    EXPECT_EQ(l.engine.FindObjectsOfType<SceneLoader>(true).size(), 1u);
}

TEST(SceneLoader, ASecondCallDuringAChangeIsDropped) {
    Loading l;
    l.loader().LoadScene("Lobby", false);
    l.loader().LoadScene("Lobby", false);
    l.Step(60);
    l.loader().LoadScene("InGame", false);
    ASSERT_GT(l.RunToEnd(), 0);
    EXPECT_EQ(l.log.Count("Scene Load Begin"), 1);
    EXPECT_EQ(l.log.Count("Scene Load Done"), 1);
    EXPECT_EQ(l.lobbyBuilds, 1);
    EXPECT_EQ(l.engine.scenes.activeSceneName(), "Lobby");
    EXPECT_FALSE(l.data->sceneChanging);
    // Once it is over a new change is accepted.
    l.loader().LoadScene("InGame", false);
    l.RunToEnd();
    EXPECT_EQ(l.engine.scenes.activeSceneName(), "InGame");
}

// Records the label after every frame until the new scene is active. The 70 frames that must show
// 0 last 1.17 s, just short of the 1.2 s fade-in.
TEST(SceneLoader, PercentageShowsZeroUntilProgressAndNeverGoesDown) {
    Loading l;
    l.loader().LoadScene("Lobby", false);
    std::vector<int> shown;
    // The limit of 600 frames, or 10 s, turns a change that never finishes into a failed check
    // instead of an endless loop.
    while (l.engine.scenes.activeSceneName() != "Lobby" && shown.size() < 600) {
        l.Step();
        shown.push_back(Percent(l.Shown()));
    }
    ASSERT_LT(shown.size(), 600u);
    // Fading in for 1.2 s: nothing has been asked of the engine yet.
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(shown[i], 0) << "frame " << i;
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i], shown[i - 1]) << "frame " << i;
    // The last entry was taken in the frame that made the lobby active, so the label must reach
    // 100 no later than the switch.
    EXPECT_EQ(shown.back(), 100);
    EXPECT_GT(std::count_if(shown.begin(), shown.end(), [](int p) { return p > 0 && p < 100; }), 10)
        << "the percentage runs up, it does not jump";
}

// Of the 3.4 s, 1.2 s is fade-in and about 1 s the run-up of the percentage, which leaves about
// 1.2 s for the fade-out. The upper bound allows 0.2 s more, or 12 frames.
TEST(SceneLoader, AChangeLastsAtLeastFadeInRunUpAndFadeOut) {
    Loading l;
    l.loader().LoadScene("Lobby", false);
    float seconds = l.RunToEnd();
    EXPECT_GE(seconds, 3.4f);
    EXPECT_LT(seconds, 3.6f);
    EXPECT_FLOAT_EQ(l.loader().sceneLoaderCanvasGroup->alpha, 0);
    EXPECT_FALSE(l.loader().gameObject()->activeSelf());
}

TEST(SceneLoader, TheLobbyEntryWaitsForTheFourReads) {
    Loading l;
    l.loader().LoadScene("Lobby", true);
    l.Step(6 * 60);
    EXPECT_EQ(l.engine.scenes.activeSceneName(), "InGame");
    EXPECT_EQ(l.Shown(), "100%");
    EXPECT_EQ(l.loader().readsToCome, 4);
    for (int read = 0; read < 3; ++read) {
        --l.loader().readsToCome;
        l.Step(10);
        EXPECT_EQ(l.engine.scenes.activeSceneName(), "InGame") << read + 1 << " reads";
    }
    --l.loader().readsToCome;
    l.Step(2);
    EXPECT_EQ(l.engine.scenes.activeSceneName(), "Lobby");
    EXPECT_GT(l.RunToEnd(), 0);
}

TEST(SceneLoader, TheDataControllerSeesEachChangeAndLeavesNoHookBehind) {
    Loading l;
    l.loader().LoadScene("Lobby", false);
    EXPECT_TRUE(l.data->sceneChanging) << "the data controller sees the change under way";
    ASSERT_GT(l.RunToEnd(), 0);
    EXPECT_FALSE(l.data->sceneChanging);
    l.engine.Destroy(l.data->gameObject());
    l.Step();
    EXPECT_EQ(SceneLoader::changingFlag, nullptr);
    EXPECT_FALSE(SceneLoader::startLobbyReads);
    // Without a data controller the loader keeps its own flag.
    l.loader().LoadScene("InGame", false);
    EXPECT_TRUE(l.loader().changing());
    l.loader().LoadScene("Lobby", false);
    ASSERT_GT(l.RunToEnd(), 0);
    EXPECT_EQ(l.engine.scenes.activeSceneName(), "InGame");
}

TEST(SceneLoader, ReadsDoneEarlyStillRunUpToAHundred) {
    Loading l;
    l.loader().LoadScene("Lobby", true);
    l.Step(73);  // the fade-in is over and the reads have started
    ASSERT_EQ(l.loader().readsToCome, 4);
    l.loader().readsToCome = 0;
    l.Step(5);
    EXPECT_LT(Percent(l.Shown()), 100);
    l.Step(50);
    EXPECT_EQ(l.engine.scenes.activeSceneName(), "InGame") << "the run-up takes a second";
    l.Step(10);
    EXPECT_EQ(l.engine.scenes.activeSceneName(), "Lobby");
}

TEST(SceneLoader, StrayDecrementsNeverHoldAChangeBack) {
    Loading l;
    l.loader().LoadScene("Lobby", false);
    l.Step(75);
    l.loader().readsToCome -= 2;  // a currency refresh reporting during the change
    EXPECT_GT(l.RunToEnd(), 0);
    EXPECT_EQ(l.engine.scenes.activeSceneName(), "Lobby");
}

TEST(SceneLoader, AnUnknownSceneLogsAndGivesTheScreenBack) {
    Loading l;
    l.loader().LoadScene("Nowhere", false);
    float seconds = l.RunToEnd();
    EXPECT_GT(seconds, 0) << "no hang";
    // A failed change must end sooner than the 3.4 s of a full one. The old scene stays intact,
    // and the loader must accept another change afterwards.
    EXPECT_LT(seconds, 3);
    EXPECT_TRUE(l.log.Contains("Nowhere"));
    EXPECT_EQ(l.engine.scenes.activeSceneName(), "InGame");
    EXPECT_FALSE(l.loader().gameObject()->activeSelf());
    EXPECT_TRUE(l.battleMusic->isPlaying()) << "the scene's music comes back";
    EXPECT_NE(l.engine.Find("Battle Thing"), nullptr);
    l.loader().LoadScene("Lobby", false);
    EXPECT_GT(l.RunToEnd(), 0);
    EXPECT_EQ(l.engine.scenes.activeSceneName(), "Lobby");
}

TEST(SceneLoader, MusicFadesAtOnceAndTheNewSceneMusicStartsWhenItHasLoaded) {
    Loading l;
    ASSERT_TRUE(l.battleMusic->isPlaying());
    l.loader().LoadScene("Lobby", false);
    l.Step(19);  // 0.32 s
    EXPECT_FALSE(l.battleMusic->isPlaying());
    EXPECT_FALSE(l.lobbyMusic->isPlaying());
    // Checks before each step that the lobby music is silent, so it may start only in the frame in
    // which the lobby becomes active.
    while (l.engine.scenes.activeSceneName() != "Lobby") {
        EXPECT_FALSE(l.lobbyMusic->isPlaying());
        l.Step();
    }
    EXPECT_TRUE(l.lobbyMusic->isPlaying());
    EXPECT_FLOAT_EQ(l.lobbyMusic->volume, 0.8f);
    EXPECT_FALSE(l.battleMusic->isPlaying());
}

}  // namespace
}  // namespace pk::game::testing
