/*
 * Keeps its own play clock and mirrors it into a mixer voice when a mixer is current. Update first
 * advances the clock, which may stop the source, then passes a changed gain to the voice. Whether
 * it is playing, and where, comes from this clock and not from the mixer.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_mixer.h"
#include "engine/core/engine.h"

namespace pk {

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    // Drops the old voice first; otherwise a second Play would leave it sounding with its id lost.
    Stop();
    if (!clip || clip->frames() == 0) return;
    playing_ = true;
    time_ = 0;
    if (AudioMixer* mixer = AudioMixer::current()) {
        voiceGain_ = gain();
        voice_ = mixer->Start(clip, voiceGain_, loop);
    }
}

void AudioSource::Stop() {
    playing_ = false;
    time_ = 0;
    if (voice_) {
        if (AudioMixer* mixer = AudioMixer::current()) mixer->Stop(voice_);
        voice_ = 0;
    }
}

void AudioSource::SetTime(float seconds) {
    double length = clip ? clip->length() : 0;
    time_ = std::clamp(double(seconds), 0.0, length);
    if (voice_) {
        if (AudioMixer* mixer = AudioMixer::current()) {
            // A voice cannot seek, so it is replaced by one that starts at time_.
            mixer->Stop(voice_);
            voiceGain_ = gain();
            voice_ = mixer->Start(clip, voiceGain_, loop, time_);
        }
    }
}

void AudioSource::Update() {
    Advance(engine().time.unscaledDeltaTime);
    SyncVoice();
}

void AudioSource::Advance(double seconds) {
    if (!playing_) return;
    double length = clip ? clip->length() : 0;
    time_ += seconds;
    if (time_ < length) return;
    if (loop && length > 0) {
        // Keeps the overshoot: 1.9 s plus 0.3 s in a looping 2 s clip gives 0.2 s.
        time_ = std::fmod(time_, length);
    } else {
        Stop();
    }
}

void AudioSource::SyncVoice() {
    if (!voice_) return;
    AudioMixer* mixer = AudioMixer::current();
    if (!mixer) {
        voice_ = 0;
        return;
    }
    if (gain() != voiceGain_) {
        voiceGain_ = gain();
        mixer->SetGain(voice_, voiceGain_);
    }
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

}  // namespace pk
