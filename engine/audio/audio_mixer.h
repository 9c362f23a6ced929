#pragma once
// Mixes playing voices into interleaved stereo float samples. The audio device's callback
// calls Mix on its own thread; sources start, change and stop voices from the main thread.
// Everything is guarded by one mutex held only for short copies and the mixing itself.
// Clips at another sample rate are resampled linearly; mono clips play on both channels.
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/core/assets.h"

namespace pk {

class AudioMixer {
  public:
    explicit AudioMixer(int sampleRate = 44100) : sampleRate_(sampleRate) {}

    // The mixer of the open audio device, or null (headless, no device).
    static AudioMixer* current();
    static void SetCurrent(AudioMixer* mixer);

    // Starts a voice at `seconds` into the clip; returns its id (never 0).
    uint64_t Start(AudioClipRef clip, float gain, bool loop, double seconds = 0);
    void SetGain(uint64_t voice, float gain);
    void Stop(uint64_t voice);
    void StopAll();
    bool IsPlaying(uint64_t voice) const;
    int voiceCount() const;

    float masterGain = 1;

    // Fills frames * 2 interleaved stereo samples, clipped to -1..1.
    void Mix(float* out, int frames);
    int sampleRate() const { return sampleRate_; }

  private:
    struct Voice {
        uint64_t id;
        AudioClipRef clip;
        double position;  // clip frames
        float gain;
        bool loop;
    };
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    uint64_t nextId_ = 1;
    int sampleRate_;
};

}  // namespace pk
