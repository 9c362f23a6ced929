/*
 * Tests sound playback at three levels: AudioSource timing under a stepped engine, AudioMixer
 * output sample by sample, and an AudioDevice opened through SDL. A source keeps its own position
 * as the engine steps and drives a voice in whichever mixer is set as current. The mixer tests
 * call Mix directly and compare numbers, so they need no sound hardware. Because the current mixer
 * is a global pointer, tests that set it let their engine die first and then clear it.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace pk {
namespace {

constexpr float kFrame = 1.0f / 60;

// The phase moves 0.05 radians per sample, so a cycle takes about 126 samples, whatever the rate.
AudioClipRef Tone(float seconds, float amplitude = 0.5f, int rate = 44100) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    clip->sampleRate = rate;
    clip->samples.resize(size_t(seconds * rate));
    for (size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = amplitude * std::sin(float(i) * 0.05f);
    return clip;
}

// With the same value in every sample, the expected output is simply that value times the gain, at
// any position in the clip.
AudioClipRef Constant(float seconds, float value, int rate = 1000) {
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = rate;
    clip->samples.assign(size_t(seconds * rate), value);
    return clip;
}

void Steps(Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i)
        engine.Step(kFrame);
}

// Takes absolute values, so negative samples count too; an empty buffer gives 0.
float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

// The source is returned without being started, and the engine owns it. The clip may be null.
AudioSource* MakeSource(Engine& engine, AudioClipRef clip, bool loop = false) {
    auto* source = engine.CreateObject("music")->AddComponent<AudioSource>();
    source->clip = std::move(clip);
    source->loop = loop;
    return source;
}

// Positions follow the stepped frames: 30 give 0.5 s, 60 give 1.0 s and 66 give 1.1 s. The
// tolerance of 0.02 s is slightly more than one frame.
TEST(AudioSource, MutedSourceKeepsPlayingAndKeepsItsPosition) {
    Engine engine;
    AudioSource* music = MakeSource(engine, Tone(3), true);
    music->Play();
    Steps(engine, 30);
    EXPECT_NEAR(music->time(), 0.5f, 0.02f);
    music->mute = true;
    EXPECT_EQ(music->gain(), 0);
    Steps(engine, 30);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_NEAR(music->time(), 1.0f, 0.02f);
    music->mute = false;
    Steps(engine, 6);
    EXPECT_NEAR(music->time(), 1.1f, 0.02f);  // resumed where it had got to, not from 0
    EXPECT_FLOAT_EQ(music->gain(), 1);
}

TEST(AudioSource, PlayRestartsStopRewindsAndAOneShotEndsAtItsLength) {
    Engine engine;
    AudioSource* shot = MakeSource(engine, Tone(0.25f));
    EXPECT_FALSE(shot->isPlaying());
    shot->Play();
    Steps(engine, 6);
    // Playing again must rewind: 12 more frames then reach 0.2 s of the 0.25 s clip. Without the
    // rewind, 18 frames would be 0.3 s and the sound would already be over.
    shot->Play();
    EXPECT_EQ(shot->time(), 0);
    Steps(engine, 12);
    EXPECT_TRUE(shot->isPlaying());
    EXPECT_NEAR(shot->time(), 0.2f, 0.02f);
    // Now 16 frames, or 0.27 s, have passed since the restart, so the clip has ended and its
    // position is back at 0.
    Steps(engine, 4);
    EXPECT_FALSE(shot->isPlaying());
    EXPECT_EQ(shot->time(), 0);

    AudioSource* loop = MakeSource(engine, Tone(0.25f), true);
    loop->Play();
    Steps(engine, 18);  // 0.3 s into a 0.25 s loop
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_NEAR(loop->time(), 0.05f, 0.02f);
    loop->Stop();
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_EQ(loop->time(), 0);
}

TEST(AudioSource, PlayWithoutAClipAndDisablingStopCleanly) {
    Engine engine;
    AudioSource* empty = MakeSource(engine, nullptr);
    empty->Play();
    EXPECT_FALSE(empty->isPlaying());
    AudioSource* music = MakeSource(engine, Tone(1), true);
    music->Play();
    Steps(engine, 3);
    music->gameObject()->SetActive(false);
    EXPECT_FALSE(music->isPlaying());
}

// The expected 0.2 is the sample value 0.25 times the volume 0.8. The inner block destroys the
// engine and its source while the mixer still exists and is still current.
TEST(AudioMixer, SourcesDriveVoicesAndMuteSilencesWithoutStopping) {
    AudioMixer mixer(1000);
    AudioMixer::SetCurrent(&mixer);
    {
        Engine engine;
        AudioSource* music = MakeSource(engine, Constant(2, 0.25f), true);
        music->volume = 0.8f;
        music->Play();
        // Output is interleaved stereo, so 100 frames need 200 floats, with left at even and right
        // at odd indexes.
        std::vector<float> out(200);
        mixer.Mix(out.data(), 100);
        EXPECT_NEAR(out[0], 0.2f, 1e-5f);
        EXPECT_NEAR(out[1], 0.2f, 1e-5f);  // mono on both channels

        music->mute = true;
        // A frame is stepped after each change of mute, so that the source can pass its new gain
        // on to the voice before the next mix.
        Steps(engine, 1);
        mixer.Mix(out.data(), 100);
        EXPECT_EQ(Peak(out), 0);
        EXPECT_EQ(mixer.voiceCount(), 1);  // still running, silently

        music->mute = false;
        Steps(engine, 1);
        mixer.Mix(out.data(), 100);
        EXPECT_NEAR(out[0], 0.2f, 1e-5f);
        // Stopping takes effect at once: the voice is gone without another step or mix.
        music->Stop();
        EXPECT_EQ(mixer.voiceCount(), 0);
    }
    AudioMixer::SetCurrent(nullptr);
}

TEST(AudioMixer, ManyOneShotsSumClipAndEndOnTheirOwn) {
    AudioMixer mixer(1000);
    for (int i = 0; i < 12; ++i)
        mixer.Start(Constant(0.05f, 0.1f), 1, false);  // 50 frames each
    std::vector<float> out(2 * 40);
    mixer.Mix(out.data(), 40);
    EXPECT_EQ(out[0], 1.0f);  // 12 x 0.1 clipped
    EXPECT_EQ(mixer.voiceCount(), 12);
    // This mix covers clip frames 40 to 79. Output frame 5 is clip frame 45, still sounding, while
    // output frame 20 is clip frame 60, past the end. Voices that have ended are removed without a
    // call to Stop.
    mixer.Mix(out.data(), 40);
    EXPECT_EQ(out[2 * 5], 1.0f);
    EXPECT_EQ(out[2 * 20], 0.0f);  // past their 50 frames
    EXPECT_EQ(mixer.voiceCount(), 0);

    uint64_t a = mixer.Start(Constant(1, 0.1f), 1, false);
    uint64_t b = mixer.Start(Constant(1, 0.2f), 0.5f, false);
    mixer.Mix(out.data(), 40);
    // The two voices add up to 0.1 x 1 + 0.2 x 0.5 = 0.2. Each is stopped by the number that Start
    // returned, so ending one leaves the other running.
    EXPECT_NEAR(out[0], 0.2f, 1e-6f);
    mixer.Stop(a);
    EXPECT_TRUE(mixer.IsPlaying(b));
    EXPECT_FALSE(mixer.IsPlaying(a));
}

// The mixer runs at twice the clip's rate, so each output frame moves half a clip frame and the 3
// clip frames fill 6 output frames. The left samples rise while the right stay at 0.5, which would
// show swapped or merged channels.
TEST(AudioMixer, ResamplesClipsOfAnotherRateAndPlaysStereo) {
    AudioMixer mixer(2000);
    auto stereo = std::make_shared<AudioClip>();
    stereo->sampleRate = 1000;
    stereo->channels = 2;
    stereo->samples = {0.0f, 0.5f, 0.2f, 0.5f, 0.4f, 0.5f};  // 3 frames
    mixer.Start(stereo, 1, false);
    std::vector<float> out(2 * 8);
    mixer.Mix(out.data(), 8);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[2], 0.1f, 1e-6f);  // halfway between the first two frames
    EXPECT_NEAR(out[4], 0.2f, 1e-6f);
    EXPECT_NEAR(out[1], 0.5f, 1e-6f);
    EXPECT_EQ(out[2 * 7], 0.0f);  // ended after 6 output frames
}

TEST(AudioDevice, OpensTheDummyDriverAndSourcesPlayThroughIt) {
    log::SetStderr(false);
    AudioDevice device;
    std::string error;
    // SDL returns a null name when no audio driver is running, and a null pointer must not be
    // streamed as text, hence the "none".
    ASSERT_TRUE(device.Open(&error))
        << error << " (driver "
        << (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "none") << ")";
    EXPECT_EQ(AudioMixer::current(), &device.mixer());
    {
        Engine engine;
        // The 5 s clip far outlasts the ten frames stepped here, so the sound must still be
        // playing when it is checked.
        AudioSource* shot = MakeSource(engine, Tone(5));
        shot->Play();
        EXPECT_EQ(device.mixer().voiceCount(), 1);
        Steps(engine, 10);
        EXPECT_TRUE(shot->isPlaying());
        EXPECT_NEAR(shot->time(), 10 * kFrame, 0.01f);
    }
    // Checked after the engine's block has closed but before the device closes, so it is the
    // source's destruction that removes the voice.
    EXPECT_EQ(device.mixer().voiceCount(), 0);  // destroyed sources stop their voices
    device.Close();
    EXPECT_EQ(AudioMixer::current(), nullptr);
    log::SetStderr(true);
}

}  // namespace
}  // namespace pk
