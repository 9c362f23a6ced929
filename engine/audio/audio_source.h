#pragma once
// Plays one clip. The play position advances with the engine's unscaled frame time whether
// or not a sound device is open, so isPlaying and time behave the same headless; when the
// audio device runs, the mixer plays a voice that follows the source's volume and mute.
//
// Muting keeps the source playing silently: its position runs on, and unmuting resumes
// where it has got to. Stop rewinds. A disabled or destroyed source stops.
// Thread: main only.
#include <cstdint>

#include "engine/core/assets.h"
#include "engine/core/component.h"

namespace pk {

class AudioSource : public Component {
  public:
    AudioClipRef clip;
    float volume = 1;  // 0..1
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;  // starts when the object first becomes active

    void Play();  // from the beginning (again, if already playing)
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the clip.
    float time() const { return float(time_); }
    void SetTime(float seconds);

    // The gain the mixer applies now: 0 when muted.
    float gain() const { return mute ? 0.0f : Clamp01(volume); }

  protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void Advance(double seconds);
    void SyncVoice();

    bool playing_ = false;
    double time_ = 0;
    uint64_t voice_ = 0;  // the mixer's voice while playing with a device, else 0
    float voiceGain_ = -1;
};

}  // namespace pk
