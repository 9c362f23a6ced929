#include "game/shell/sound_manager.h"

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace pk::game {

Ref<SoundManager> SoundManager::Instance;

void SoundManager::Awake() {
    if (Instance && Instance.get() != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = this;
    engine().DontDestroyOnLoad(gameObject());
}

void SoundManager::Start() {
    // Guards against a copy that Awake rejected overwriting settings or starting a second track.
    if (Instance.get() != this) return;
    Prefs& prefs = engine().prefs;
    onBGM = prefs.GetInt(kBgmKey, 1) != 0;
    onSFX = prefs.GetInt(kSfxKey, 1) != 0;
    SetBGM(onBGM);
    // A run opened straight into a battle or the lobby has had no scene change to start its
    // music; the first scene of the game has none.
    const std::string& scene = engine().scenes.activeSceneName();
    if (scene == "Lobby")
        PlayLobbyBGM();
    else if (scene == "InGame")
        PlayInGameBGM();
}

void SoundManager::SetBGM(bool on) {
    engine().prefs.SetInt(kBgmKey, on ? 1 : 0);
    onBGM = on;
    // Muting leaves playback running, so a track started while music is off becomes audible as
    // soon as it is switched on.
    if (lobbyAudio) lobbyAudio->mute = !on;
    if (inGameAudio) inGameAudio->mute = !on;
}

void SoundManager::SetSFX(bool on) {
    engine().prefs.SetInt(kSfxKey, on ? 1 : 0);
    onSFX = on;
}

void SoundManager::PlayLobbyBGM() {
    SwitchMusic(inGameAudio.get(), inGameMusic, lobbyAudio.get(), lobbyMusic);
}

void SoundManager::PlayInGameBGM() {
    SwitchMusic(lobbyAudio.get(), lobbyMusic, inGameAudio.get(), inGameMusic);
}

void SoundManager::SwitchMusic(AudioSource* from, const std::function<AudioClipRef()>& fromMaker,
                               AudioSource* to, const std::function<AudioClipRef()>& toMaker) {
    if (from) {
        from->Stop();
        if (fromMaker) from->clip = nullptr;
    }
    if (!to) return;
    // Made only where it can be heard: a run without a sound device (the simulator, a
    // headless run) never spends on it.
    if (!to->clip && toMaker && AudioMixer::current()) to->clip = toMaker();
    to->Play();
}

void SoundManager::FadeOut(const Ref<AudioSource>& source) {
    if (!source) return;
    AudioSource* s = source.get();
    engine()
        .tweens
        .To(
            s, [s] { return s->volume; }, [s](float v) { s->volume = v; }, 0, kFadeSeconds)
        .OnComplete([s] {
            s->Stop();
            // The fade leaves the volume at 0, so it is restored after stopping; otherwise the
            // next Play would be silent.
            s->volume = kMusicVolume;
        });
}

void SoundManager::StopBGM() {
    FadeOut(lobbyAudio);
    FadeOut(inGameAudio);
}

void SoundManager::PlayOneShot(const std::vector<AudioClipRef>& clips, int index,
                               const char* objectName) {
    // An index outside the list or an empty slot is skipped silently; with three clips only 0 to 2
    // can play.
    if (!onSFX || index < 0 || index >= int(clips.size()) || !clips[index]) return;
    GameObject* object = engine().CreateObject(objectName);
    auto* source = object->AddComponent<AudioSource>();
    source->clip = clips[index];
    source->Play();
    // Each sound gets its own object for exactly the clip's length, so sounds can overlap without
    // cutting each other off.
    engine().Destroy(object, clips[index]->length());
}

void SoundManager::CreateUISFX(int sfxClipIndex) {
    PlayOneShot(uiSFXClip, sfxClipIndex, "UI SFX");
}

void SoundManager::CreateEffectSFX(int sfxClipIndex) {
    PlayOneShot(effectSFXClip, sfxClipIndex, "Effect SFX");
}

}  // namespace pk::game
