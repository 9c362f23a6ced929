/*
 * Plays a mixer through SDL: once opened, SDL calls back from its own thread for stereo float
 * samples, until Close stops it.
 */
#include "engine/audio/audio_device.h"

#include <SDL.h>

namespace pk {

AudioDevice::~AudioDevice() {
    Close();
}

bool AudioDevice::Open(std::string* error) {
    if (device_) return true;
    if (!initialised_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (error) *error = SDL_GetError();
            return false;
        }
        // Kept apart from device_, so a retry after a failed device open doesn't start the
        // subsystem twice.
        initialised_ = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = mixer_.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = [](void* self, Uint8* stream, int bytes) { Callback(self, stream, bytes); };
    want.userdata = this;
    // With no changes allowed, SDL converts to the wanted format itself.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        if (error) *error = SDL_GetError();
        return false;
    }
    AudioMixer::SetCurrent(&mixer_);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioDevice::Close() {
    if (device_) {
        // Another device's mixer may be current by now and must stay so.
        if (AudioMixer::current() == &mixer_) AudioMixer::SetCurrent(nullptr);
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        mixer_.StopAll();
    }
    if (initialised_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialised_ = false;
    }
}

void AudioDevice::Callback(void* self, uint8_t* stream, int bytes) {
    auto* device = static_cast<AudioDevice*>(self);
    // A stereo frame is 8 bytes, so 8192 bytes are 1024 frames.
    device->mixer_.Mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

}  // namespace pk
