/*
 * Sums the active voices into one stereo buffer and hands out the ids by which callers steer them.
 * The methods that touch the voice list take the mutex, so the audio callback and the main thread
 * see it whole. A voice that has run out gets position -1 during Mix and is erased after the loop,
 * so a later SetGain or Stop with its id finds nothing to change.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace pk {

namespace {
std::atomic<AudioMixer*> gCurrent{nullptr};
}  // namespace

AudioMixer* AudioMixer::current() {
    return gCurrent.load();
}

void AudioMixer::SetCurrent(AudioMixer* mixer) {
    gCurrent.store(mixer);
}

uint64_t AudioMixer::Start(AudioClipRef clip, float gain, bool loop, double seconds) {
    std::lock_guard lock(mutex_);
    uint64_t id = nextId_++;
    // Position counts clip frames, not seconds: 0.5 s into a 22050 Hz clip is frame 11025.
    double position = clip ? seconds * clip->sampleRate : 0;
    voices_.push_back({id, std::move(clip), position, gain, loop});
    return id;
}

void AudioMixer::SetGain(uint64_t voice, float gain) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id == voice) v.gain = gain;
}

void AudioMixer::Stop(uint64_t voice) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void AudioMixer::StopAll() {
    std::lock_guard lock(mutex_);
    voices_.clear();
}

bool AudioMixer::IsPlaying(uint64_t voice) const {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(),
                       [voice](const Voice& v) { return v.id == voice; });
}

int AudioMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return int(voices_.size());
}

void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + size_t(frames) * 2, 0.0f);
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        const AudioClip& clip = *v.clip;
        const int clipFrames = clip.frames();
        const int ch = clip.channels;
        if (clipFrames == 0 || ch <= 0) {
            v.position = -1;
            continue;
        }
        // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz mixer moves 0.5 each time,
        // so every second output lies midway between two samples.
        const double step = double(clip.sampleRate) / sampleRate_;
        for (int i = 0; i < frames; ++i) {
            if (v.position >= clipFrames) {
                if (!v.loop) break;
                v.position = std::fmod(v.position, double(clipFrames));
            }
            int f0 = int(v.position);
            // After the last frame a looping voice blends towards frame 0, joining end to start;
            // otherwise the last frame repeats, which keeps the read inside samples.
            int f1 = f0 + 1 < clipFrames ? f0 + 1 : (v.loop ? 0 : f0);
            float t = float(v.position - f0);
            const float* a = &clip.samples[size_t(f0) * ch];
            const float* b = &clip.samples[size_t(f1) * ch];
            float left = a[0] + (b[0] - a[0]) * t;
            float right = ch > 1 ? a[1] + (b[1] - a[1]) * t : left;
            out[2 * i] += left * v.gain;
            out[2 * i + 1] += right * v.gain;
            v.position += step;
        }
        if (!v.loop && v.position >= clipFrames) v.position = -1;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.position < 0; });
    for (int i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i] * masterGain, -1.0f, 1.0f);
}

}  // namespace pk
