#pragma once
// Every change of scene goes through the loader: it fades its loading screen in, loads the
// next scene with its activation held back while it shows a percentage, waits for the player
// data reads on the entry into the lobby, lets the scene activate, switches the music and
// fades out. It is made on first use from the resource "Loading UI" and kept across scenes;
// a later copy destroys itself. A change asked for while another is under way is dropped.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace pk {
class CanvasGroup;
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

    // The loader: the kept one, else one found among the loaded objects, else a new copy of
    // the resource. Null only when the resource is missing (logged).
    static SceneLoader* Instance();
    // A new copy of the resource's loader, or null (logged) if there is no such resource.
    static SceneLoader* Create();

    // Scene-set.
    Ref<CanvasGroup> sceneLoaderCanvasGroup;
    Ref<Text> progressText;

    std::string loadSceneName;
    // Player data reads still outstanding in this change; zero or less means all reported.
    int isLoading = 0;

    // startScene: the entry into the lobby after login, which reads the player data.
    void LoadScene(const std::string& sceneName, bool startScene);

    // Whether a change is under way (from an accepted LoadScene to the end of the fade-out).
    bool changing() const;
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
    void SetChanging(bool on);
    void Unsubscribe();

    std::shared_ptr<AsyncOperation> operation_;
    bool routine_ = false;  // the loading routine runs each frame
    float timer_ = 0;
    float shown_ = 0;
    int sceneLoadedId_ = 0;
    bool changingFallback_ = false;  // used when no data controller exists
};

}  // namespace pk::game
