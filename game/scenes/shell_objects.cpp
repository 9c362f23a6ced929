#include "game/scenes/shell_objects.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/content/art.h"
#include "game/scenes/ui_parts.h"
#include "game/shell/resources.h"
#include "game/shell/scene_loader.h"
#include "game/shell/sound_manager.h"

namespace pk::game {

void BuildSoundManager(Engine& e) {
    const GameArt& art = Art();
    GameObject* o = e.CreateObject("Sound Manager");
    auto music = [o](const AudioClipRef& clip) {
        auto* source = o->AddComponent<AudioSource>();
        source->clip = clip;
        source->loop = true;
        source->volume = SoundManager::kMusicVolume;
        return source;
    };
    // Made when first played (SoundManager::lobbyMusic).
    AudioSource* lobby = music(nullptr);
    AudioSource* battle = music(nullptr);
    auto* sound = o->AddComponent<SoundManager>();
    sound->lobbyAudio = lobby;
    sound->inGameAudio = battle;
    sound->lobbyMusic = MakeLobbyMusic;
    sound->inGameMusic = MakeBattleMusic;
    sound->uiSFXClip = art.uiSounds;
    sound->effectSFXClip = art.effectSounds;
}

namespace {

// The loading screen: its own canvas above every other, covering the screen.
Template LoadingUiTemplate() {
    return Template{
        SceneLoader::kResourceName, [](Engine& e) {
            const GameArt& art = Art();
            GameObject* root = CreateCanvas(e, SceneLoader::kResourceName);
            root->GetComponent<Canvas>()->sortingOrder = 1000;
            auto* group = root->AddComponent<CanvasGroup>();
            // Starts fully transparent; the loader is given this group so that it can change the
            // alpha of the whole screen.
            group->alpha = 0;
            auto* loader = root->AddComponent<SceneLoader>();
            loader->sceneLoaderCanvasGroup = group;
            // Has no sprite, so it is a plain kNight fill, and it takes pointer hits, which keeps
            // clicks from the screens below.
            Picture(Stretch(e, "Backdrop", root), nullptr, kNight, true);
            Label(e, "Title", root, {0.5f, 0.5f}, {0, 260}, {1000, 160}, "PIXEL KEEP", 120,
                  kGoldInk, TextAnchor::MiddleCenter, true);
            Icon(e, "Keep", root, art.keep, {0.5f, 0.5f}, {0, 20}, 256, Color::Hex(0x6e6a80));
            Label(e, "Caption", root, {0.5f, 0.5f}, {0, -220}, {800, 70}, "불러오는 중", 48,
                  kMuted);
            loader->progressText = Label(e, "Percent", root, {0.5f, 0.5f}, {0, -320}, {600, 110},
                                         "0%", 84, kInk, TextAnchor::MiddleCenter, true);
            // Covers the caption and the percentage when the player data cannot be read.
            GameObject* failure =
                Rect(e, "Read Failure", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -340}, {960, 460});
            Picture(failure, art.panel, kNight, true);
            loader->failurePanel = failure;
            loader->failureText =
                Label(e, "Message", failure, {0.5f, 0.5f}, {0, 90}, {880, 200}, "", 46, kInk);
            loader->failureText->lineSpacing = 1.3f;
            Button* retry = MakeButton(e, "Retry Button", failure, {0.5f, 0.5f}, {0.5f, 0.5f},
                                       {0, -110}, {440, 140}, true);
            Label(Stretch(e, "Label", retry->gameObject()), "다시 시도", 52, kInk,
                  TextAnchor::MiddleCenter, true);
            // The plain pointer is enough, since the loader sits on the root of the tree this
            // button belongs to.
            retry->onClick.AddListener([loader] { loader->RetryReads(); });
            failure->SetActive(false);
            return root;
        }};
}

}  // namespace

// May be called from several scenes: the lookup makes later calls do nothing once the resource is
// there.
void RegisterLoadingUi() {
    if (!Resources::Load(SceneLoader::kResourceName))
        Resources::Register(SceneLoader::kResourceName, LoadingUiTemplate());
}

}  // namespace pk::game
