#pragma once
// Every change of scene goes through the loader: it fades its loading screen in, loads the
// next scene with its activation held back while it shows a percentage, waits for the player
// data reads on the entry into the lobby, lets the scene activate, switches the music and
// fades out. It is made on first use from the resource "Loading UI" and kept across scenes;
// a later copy destroys itself. A change asked for while another is under way is dropped.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace pk {
class CanvasGroup;
class GameObject;
class Text;
struct AsyncOperation;
}  // namespace pk

namespace pk::game {

class SceneLoader : public Component {
  public:
    static constexpr const char* kResourceName = "Loading UI";
    static constexpr float kFadeSeconds = 1.2f;
    // Player data reads awaited on the entry into the lobby.
    static constexpr int kStartReads = 4;
    // Seconds the reads may stay unanswered before the screen offers a retry.
    static constexpr float kReadTimeout = 15;
    static constexpr const char* kReadFailureMessage =
        "데이터를 불러오지 못했습니다.\n연결을 확인하고 다시 시도해 주세요.";

    // Installed by the data controller: the lobby entry's reads, and the retry that sends
    // again only those that have not succeeded.
    static std::function<void()> startLobbyReads;
    static std::function<void()> retryLobbyReads;
    // Installed by the data controller while it lives: its "a scene change is under way" flag.
    // The shell sits below the data and never includes it; unset, the loader keeps its own.
    static bool* changingFlag;

    // The loader: the kept one, else one found among the loaded objects, else a new copy of
    // the resource. Null only when the resource is missing (logged).
    static SceneLoader* Instance();
    // A new copy of the resource's loader, or null (logged) if there is no such resource.
    static SceneLoader* Create();

    // Scene-set.
    Ref<CanvasGroup> sceneLoaderCanvasGroup;
    Ref<Text> progressText;
    Ref<GameObject> failurePanel;  // hidden until a lobby-entry read fails; holds the retry
    Ref<Text> failureText;

    std::string loadSceneName;
    // Player data reads still outstanding in this change; zero or less means all reported.
    // The game's design calls it isLoading, like the data controller's flag of another meaning.
    int readsToCome = 0;

    // startScene: the entry into the lobby after login, which reads the player data.
    void LoadScene(const std::string& sceneName, bool startScene);

    // A lobby-entry read failed: the screen says so and offers the retry. Nothing outside a
    // lobby entry.
    void ShowReadFailure();
    // The retry button: hides the message and sends the reads that have not succeeded again.
    void RetryReads();
    bool readFailureShown() const { return failureShown_; }

    // Whether a change is under way (from an accepted LoadScene to the end of the fade-out).
    bool changing() const;
    // Whether the engine shows `scene` with no change under way.
    static bool Settled(Engine& engine, std::string_view scene);
    // The percentage now shown, 0..1.
    float shownProgress() const { return shown_; }

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    static Ref<SceneLoader> instance;

    void Load(const std::string& sceneName, bool startScene);
    void LoadStep();
    void LoadSceneEnd(const std::string& sceneName);
    void Fade();
    void ShowProgress();
    void HideReadFailure();
    void SetChanging(bool on);
    void Unsubscribe();

    std::shared_ptr<AsyncOperation> operation_;
    bool routine_ = false;  // the loading routine runs each frame
    bool startScene_ = false;
    bool failureShown_ = false;
    float readsTimer_ = 0;  // unscaled seconds since the reads were (re)sent
    float timer_ = 0;
    float shown_ = 0;
    int sceneLoadedId_ = 0;
    bool changingFallback_ = false;  // used when no flag is hooked in
};

}  // namespace pk::game
