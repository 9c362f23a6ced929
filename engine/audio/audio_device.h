#pragma once
// The sound output: opens SDL's default audio device (any driver, the dummy one included)
// with a callback that runs the mixer, and makes that mixer current for every AudioSource.
// Without a device (headless runs, no sound hardware) nothing is opened and sources still
// keep their time. Thread: open and close on the main thread.
#include <cstdint>
#include <string>

#include "engine/audio/audio_mixer.h"

namespace pk {

class AudioDevice {
  public:
    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // False (with the reason in error) when no device could be opened.
    bool Open(std::string* error = nullptr);
    void Close();
    bool isOpen() const { return device_ != 0; }
    AudioMixer& mixer() { return mixer_; }

  private:
    static void Callback(void* self, uint8_t* stream, int bytes);

    uint32_t device_ = 0;
    bool initialised_ = false;
    AudioMixer mixer_{44100};
};

}  // namespace pk
