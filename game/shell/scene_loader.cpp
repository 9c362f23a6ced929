#include "game/shell/scene_loader.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/display_format.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "game/shell/resources.h"
#include "game/shell/sound_manager.h"

namespace pk::game {

Ref<SceneLoader> SceneLoader::instance;
std::function<void()> SceneLoader::startLobbyReads;
std::function<void()> SceneLoader::retryLobbyReads;
bool* SceneLoader::changingFlag = nullptr;

namespace {

// The music that belongs to a scene; other scenes have none.
void PlaySceneMusic(const std::string& sceneName) {
    SoundManager* sound = SoundManager::Instance.get();
    if (!sound) return;
    if (sceneName == "Lobby")
        sound->PlayLobbyBGM();
    else if (sceneName == "InGame")
        sound->PlayInGameBGM();
}

}  // namespace

SceneLoader* SceneLoader::Instance() {
    if (!instance) {
        Engine* engine = Engine::TryGet();
        if (!engine) return nullptr;
        SceneLoader* found = engine->FindObjectOfType<SceneLoader>(true);
        instance = found ? found : Create();
    }
    return instance.get();
}

bool SceneLoader::Settled(Engine& engine, std::string_view scene) {
    // Asking this question can itself create the loader, since Instance makes one when none is
    // kept or found.
    SceneLoader* loader = Instance();
    return engine.scenes.activeSceneName() == scene && loader && !loader->changing();
}

SceneLoader* SceneLoader::Create() {
    Engine* engine = Engine::TryGet();
    const Template* t = Resources::Load(kResourceName);
    if (!engine || !t) {
        log::Error(
            fmt::format("Resource \"{}\" is not registered: no loading screen", kResourceName));
        return nullptr;
    }
    GameObject* root = engine->Instantiate(*t);
    return root ? root->GetComponent<SceneLoader>() : nullptr;
}

void SceneLoader::Awake() {
    // A copy made while none is kept becomes the loader itself.
    if (!instance) instance = this;
    // When a rejected copy is destroyed, OnDestroy compares it with the kept instance first, so
    // the real loader stays registered.
    if (instance.get() != this) {
        engine().Destroy(gameObject());
        return;
    }
    engine().DontDestroyOnLoad(gameObject());
}

void SceneLoader::OnDestroy() {
    Unsubscribe();
    if (instance.get() == this) instance.reset();
}

bool SceneLoader::changing() const {
    return changingFlag ? *changingFlag : changingFallback_;
}

void SceneLoader::SetChanging(bool on) {
    if (changingFlag) *changingFlag = on;
    // Written even when a flag is hooked in, so changing() still gives the right answer if the
    // hook is removed halfway through a change.
    changingFallback_ = on;
}

void SceneLoader::ShowProgress() {
    if (progressText) progressText->text = FormatP0(shown_);
}

void SceneLoader::LoadScene(const std::string& sceneName, bool startScene) {
    if (changing()) return;
    // Raised before the fade-in rather than in Load, so a second request during those 1.2 seconds
    // is already dropped.
    SetChanging(true);
    if (SoundManager* sound = SoundManager::Instance.get()) sound->StopBGM();
    log::Info("Scene Load Begin");
    shown_ = 0;
    ShowProgress();
    // The end of the previous fade-out deactivated this object, so it has to be switched on again
    // before each change.
    gameObject()->SetActive(true);

    CanvasGroup* group = sceneLoaderCanvasGroup.get();
    auto begin = [this, sceneName, startScene] {
        // Dropping any earlier subscription keeps at most one alive, and subscribing before Load
        // means the event cannot come too early to be heard.
        Unsubscribe();
        sceneLoadedId_ = engine().scenes.SubscribeSceneLoaded(
            [this](const std::string& loaded) { LoadSceneEnd(loaded); });
        loadSceneName = sceneName;
        Load(sceneName, startScene);
    };
    if (!group) {
        begin();
        return;
    }
    engine()
        .tweens
        .To(
            group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1,
            kFadeSeconds)
        .OnComplete(begin);
}

void SceneLoader::Load(const std::string& sceneName, bool startScene) {
    startScene_ = startScene;
    HideReadFailure();
    readsTimer_ = 0;
    if (startScene) {
        // The data controller's four read handlers count this down.
        readsToCome = kStartReads;
        if (startLobbyReads)
            startLobbyReads();
        else
            log::Error("Scene Load: no data controller to read the player data");
    } else {
        readsToCome = 0;
    }
    operation_ = engine().scenes.LoadSceneAsync(sceneName);
    if (!operation_) {
        // The engine has logged the unknown name; give the player the screen back.
        log::Error(
            fmt::format("Scene Load Failed: \"{}\" is not a scene of this build", sceneName));
        Unsubscribe();
        PlaySceneMusic(engine().scenes.activeSceneName());
        Fade();
        return;
    }
    operation_->allowSceneActivation = false;
    timer_ = 0;
    shown_ = 0;
    routine_ = true;
}

void SceneLoader::Update() {
    if (routine_) LoadStep();
}

void SceneLoader::LoadStep() {
    AsyncOperation& op = *operation_;
    bool readsDone = readsToCome <= 0;
    // Answers that come in after the message (a slow backend) end the wait all the same.
    if (failureShown_ && readsDone) HideReadFailure();
    if (startScene_ && !readsDone && !failureShown_) {
        readsTimer_ += engine().time.unscaledDeltaTime;
        if (readsTimer_ > kReadTimeout) {
            log::Error("Scene Load: the player data did not arrive in time");
            ShowReadFailure();
        }
    }
    timer_ += engine().time.unscaledDeltaTime;
    float t = Clamp01(timer_);
    float p = op.progress;
    if (p < 0.9f) {
        shown_ += (0.9f * p - shown_) * t;
        ShowProgress();
        if (shown_ >= p) timer_ = 0;
    } else {
        shown_ += (1 - shown_) * t;
        ShowProgress();
        // In single precision the shown value rounds to 1 before the second is up; the
        // run-up still lasts the whole second, when t itself makes the value exactly 1.
        if (shown_ == 1 && t == 1 && readsDone) {
            op.allowSceneActivation = true;
            routine_ = false;
            return;
        }
    }
    if (op.isDone && readsDone) routine_ = false;
}

void SceneLoader::ShowReadFailure() {
    if (!changing() || !startScene_ || readsToCome <= 0) return;
    failureShown_ = true;
    if (failureText) failureText->text = kReadFailureMessage;
    if (GameObject* panel = failurePanel.get()) panel->SetActive(true);
}

void SceneLoader::HideReadFailure() {
    failureShown_ = false;
    if (GameObject* panel = failurePanel.get()) panel->SetActive(false);
}

void SceneLoader::RetryReads() {
    // Hiding the message clears failureShown_, so a second press does nothing until another
    // failure is shown.
    if (!failureShown_) return;
    HideReadFailure();
    readsTimer_ = 0;
    if (retryLobbyReads) retryLobbyReads();
}

void SceneLoader::LoadSceneEnd(const std::string& sceneName) {
    // A load event for another scene is ignored and the subscription stays, waiting for the
    // requested name.
    if (sceneName != loadSceneName) return;
    PlaySceneMusic(sceneName);
    log::Info("Scene Load Done");
    Fade();
    Unsubscribe();
}

void SceneLoader::Fade() {
    // LoadStep dereferences operation_ without a check, so the routine has to be off whenever the
    // operation is released.
    routine_ = false;
    operation_.reset();
    auto done = [this] {
        // Lowered only when the fade-out has finished, so a new change cannot start while this one
        // is still leaving the screen.
        SetChanging(false);
        gameObject()->SetActive(false);
    };
    CanvasGroup* group = sceneLoaderCanvasGroup.get();
    if (!group) {
        done();
        return;
    }
    engine()
        .tweens
        .To(
            group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0,
            kFadeSeconds)
        .OnComplete(done);
}

void SceneLoader::Unsubscribe() {
    // Zero stands for no subscription, which lets this be called repeatedly. TryGet covers
    // destruction when there is no engine.
    if (sceneLoadedId_ == 0) return;
    if (Engine* engine = Engine::TryGet()) engine->scenes.UnsubscribeSceneLoaded(sceneLoadedId_);
    sceneLoadedId_ = 0;
}

}  // namespace pk::game
