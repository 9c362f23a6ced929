#pragma once
// The game's one sound component: lobby and battle music, interface and effect sounds, and the
// music and effects switches kept in the local preferences ("BGM", "SFX": 1 on, 0 off). It
// lives for the whole run; a later copy destroys itself. Reach it through Instance, which is
// empty until one exists (a battle opened straight from the command line has its own copy).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace pk {
class AudioSource;
}

namespace pk::game {

class SoundManager : public Component {
  public:
    static Ref<SoundManager> Instance;

    // Scene-set.
    Ref<AudioSource> lobbyAudio;
    Ref<AudioSource> inGameAudio;
    std::vector<AudioClipRef> uiSFXClip;      // interface sounds, by index
    std::vector<AudioClipRef> effectSFXClip;  // 0 melee hit, 1 arrow shot, 2 magic cast
    // Where a music source without a clip gets one when it is to play with a sound device
    // open. The other piece is let go then, so a battle does not hold the lobby's music, nor
    // the lobby the battle's.
    std::function<AudioClipRef()> lobbyMusic, inGameMusic;

    bool onBGM = true;
    bool onSFX = true;  // interface and effect sounds

    static constexpr const char* kBgmKey = "BGM";
    static constexpr const char* kSfxKey = "SFX";
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kMusicVolume = 0.8f;  // volume after a fade-out

    void SetBGM(bool onBGM);
    void SetSFX(bool onSFX);
    void PlayLobbyBGM();
    void PlayInGameBGM();
    // Fades both musics out, then stops them and sets their volume back to kMusicVolume.
    void StopBGM();
    void CreateUISFX(int sfxClipIndex);
    void CreateEffectSFX(int sfxClipIndex);

  protected:
    void Awake() override;
    void Start() override;

  private:
    void PlayOneShot(const std::vector<AudioClipRef>& clips, int index, const char* objectName);
    void FadeOut(const Ref<AudioSource>& source);
    // Stops one music and lets its clip go if it can be made again; plays the other, making
    // its clip first if need be.
    void SwitchMusic(AudioSource* from, const std::function<AudioClipRef()>& fromMaker,
                     AudioSource* to, const std::function<AudioClipRef()>& toMaker);
};

}  // namespace pk::game
