#include <memory>

#include <gtest/gtest.h>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "game/shell/sound_manager.h"
#include "tests/playable/play_fixture.h"

namespace pk::game::testing {
namespace {

// At 1000 samples per second a length converts directly: 0.25 s gives 250 samples.
AudioClipRef Clip(float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = 1000;
    clip->samples.assign(size_t(seconds * 1000), 0.1f);
    return clip;
}

struct Sound {
    LogLines log;
    Engine engine{EngineConfig{1, ""}};
    SoundManager* sound = nullptr;
    AudioSource* lobby = nullptr;
    AudioSource* battle = nullptr;

    // Stored values must be written before the manager is added, or it would start without seeing
    // them. The parameter is a plain function pointer, so a lambda passed here cannot capture
    // anything.
    explicit Sound(void (*prefs)(Prefs&) = nullptr) {
        if (prefs) prefs(engine.prefs);
        GameObject* o = engine.CreateObject("Sound Manager");
        lobby = o->AddComponent<AudioSource>();
        battle = o->AddComponent<AudioSource>();
        lobby->clip = battle->clip = Clip(30);
        lobby->loop = battle->loop = true;
        sound = o->AddComponent<SoundManager>();
        sound->lobbyAudio = lobby;
        sound->inGameAudio = battle;
        // The lengths differ so that the index decides how long a sound's object lives: UI clip 1
        // lasts 0.5 s and effect clip 2 lasts 0.4 s.
        sound->uiSFXClip = {Clip(0.25f), Clip(0.5f)};
        sound->effectSFXClip = {Clip(0.2f), Clip(0.3f), Clip(0.4f)};
        engine.Step(1.0f / 60);
    }
    // Looks only at root objects, so a sound placed under a parent would not be counted.
    int Objects(const std::string& name) {
        int n = 0;
        for (GameObject* o : engine.RootObjects())
            n += o->name == name;
        return n;
    }
};

// The fallback of -1 differs from both values a switch writes, so a missing key cannot pass for a
// stored one.
TEST(SoundManager, FreshDeviceHasMusicAndEffectsOnAndWritesOnlyBgm) {
    Sound s;
    EXPECT_TRUE(s.sound->onBGM);
    EXPECT_TRUE(s.sound->onSFX);
    EXPECT_TRUE(s.engine.prefs.HasKey("BGM"));
    EXPECT_EQ(s.engine.prefs.GetInt("BGM", -1), 1);
    EXPECT_FALSE(s.engine.prefs.HasKey("SFX"));
    EXPECT_FALSE(s.lobby->mute);
}

// The 7 must still be there afterwards: the manager treats it as on but does not rewrite it as 1.
TEST(SoundManager, StoredSwitchesAreReadAnyNonZeroIsOn) {
    Sound s([](Prefs& p) {
        p.SetInt("BGM", 0);
        p.SetInt("SFX", 7);
    });
    EXPECT_FALSE(s.sound->onBGM);
    EXPECT_TRUE(s.sound->onSFX);
    EXPECT_TRUE(s.lobby->mute);
    EXPECT_TRUE(s.battle->mute);
    EXPECT_EQ(s.engine.prefs.GetInt("SFX", -1), 7) << "reading writes nothing";
}

TEST(SoundManager, WhatEachSwitchWrites) {
    struct Case {
        bool bgm;
        bool sfx;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        // A new engine and manager for each pair keep one case's switches from leaking into the
        // next. The mute flags follow the music switch alone, whatever the effects switch says.
        Sound s;
        s.sound->SetBGM(c.bgm);
        s.sound->SetSFX(c.sfx);
        EXPECT_EQ(s.engine.prefs.GetInt("BGM", -1), c.bgm ? 1 : 0);
        EXPECT_EQ(s.engine.prefs.GetInt("SFX", -1), c.sfx ? 1 : 0);
        EXPECT_EQ(s.sound->onBGM, c.bgm);
        EXPECT_EQ(s.sound->onSFX, c.sfx);
        EXPECT_EQ(s.lobby->mute, !c.bgm);
        EXPECT_EQ(s.battle->mute, !c.bgm);
    }
}

// The source plays on for 60 muted frames, so its position reaches about 1 s, and switching the
// music back on must not move it. The tolerance of 0.05 s is three frames.
TEST(SoundManager, MutedMusicRunsOnAndResumesWhereItGot) {
    Sound s;
    s.sound->PlayLobbyBGM();
    s.sound->SetBGM(false);
    for (int i = 0; i < 60; ++i)
        s.engine.Step(1.0f / 60);
    EXPECT_TRUE(s.lobby->isPlaying());
    EXPECT_NEAR(s.lobby->time(), 1, 0.05f);
    s.sound->SetBGM(true);
    EXPECT_FALSE(s.lobby->mute);
    EXPECT_NEAR(s.lobby->time(), 1, 0.05f);
}

TEST(SoundManager, MusicSwitchesBetweenLobbyAndBattle) {
    Sound s;
    s.sound->PlayLobbyBGM();
    EXPECT_TRUE(s.lobby->isPlaying());
    EXPECT_FALSE(s.battle->isPlaying());
    s.sound->PlayInGameBGM();
    EXPECT_FALSE(s.lobby->isPlaying());
    EXPECT_TRUE(s.battle->isPlaying());
}

// Music made on demand: only the piece playing is held, and each is made when it is to play.
TEST(SoundManager, MusicMadeWhenPlayedAndLetGoWhenTheOtherPlays) {
    Sound s;
    int lobbyMade = 0, battleMade = 0;
    s.lobby->clip = s.battle->clip = nullptr;
    s.sound->lobbyMusic = [&] { return ++lobbyMade, Clip(16); };
    s.sound->inGameMusic = [&] { return ++battleMade, Clip(12); };
    s.sound->PlayInGameBGM();
    EXPECT_EQ(battleMade, 0) << "nothing to hear it with: none made";
    EXPECT_FALSE(s.battle->clip);
    // A mixer installed as an open sound device installs it.
    struct Installed {
        AudioMixer mixer;
        Installed() { AudioMixer::SetCurrent(&mixer); }
        ~Installed() { AudioMixer::SetCurrent(nullptr); }
    } device;
    s.sound->PlayInGameBGM();
    EXPECT_EQ(lobbyMade, 0);
    ASSERT_TRUE(s.battle->clip);
    EXPECT_FLOAT_EQ(s.battle->clip->length(), 12);
    EXPECT_TRUE(s.battle->isPlaying());
    s.sound->PlayLobbyBGM();
    EXPECT_FALSE(s.battle->clip) << "the battle's music goes with the battle";
    ASSERT_TRUE(s.lobby->clip);
    EXPECT_TRUE(s.lobby->isPlaying());
    s.sound->PlayLobbyBGM();
    EXPECT_EQ(lobbyMade, 1) << "playing on keeps the piece";
    s.sound->PlayInGameBGM();
    EXPECT_FALSE(s.lobby->clip) << "a battle holds no lobby music";
    EXPECT_EQ(battleMade, 2);
}

// After 9 frames the volume has to lie between 0.44 and 0.56 with the source still playing. After
// 21 frames it has stopped, and the volume is back at 0.8, so the next music does not start
// silent.
TEST(SoundManager, StopFadesBothInAThirdOfASecondThenRestoresTheVolume) {
    Sound s;
    s.sound->PlayInGameBGM();
    s.sound->StopBGM();
    for (int i = 0; i < 9; ++i)
        s.engine.Step(1.0f / 60);  // 0.15 s
    EXPECT_NEAR(s.battle->volume, 0.5f, 0.06f);
    EXPECT_TRUE(s.battle->isPlaying());
    for (int i = 0; i < 12; ++i)
        s.engine.Step(1.0f / 60);  // 0.35 s
    EXPECT_FALSE(s.battle->isPlaying());
    EXPECT_FLOAT_EQ(s.battle->volume, 0.8f);
    EXPECT_FLOAT_EQ(s.lobby->volume, 0.8f);
}

TEST(SoundManager, EachSoundIsItsOwnObjectForTheClipsLength) {
    Sound s;
    s.sound->CreateEffectSFX(2);
    s.sound->CreateEffectSFX(2);
    s.sound->CreateUISFX(1);
    s.engine.Step(1.0f / 60);
    EXPECT_EQ(s.Objects("Effect SFX"), 2);
    EXPECT_EQ(s.Objects("UI SFX"), 1);
    // With the frame above this makes 28 frames, or 0.47 s: past the 0.4 s effects but short of
    // the 0.5 s UI sound. Three more frames pass that one as well.
    for (int i = 0; i < 27; ++i)
        s.engine.Step(1.0f / 60);  // 0.47 s
    EXPECT_EQ(s.Objects("Effect SFX"), 0);
    EXPECT_EQ(s.Objects("UI SFX"), 1);
    for (int i = 0; i < 3; ++i)
        s.engine.Step(1.0f / 60);  // 0.52 s
    EXPECT_EQ(s.Objects("UI SFX"), 0);
}

// Objects are counted straight after the calls, without a step, so even one that would vanish in
// the next frame would show. Only the effect made before the switch-off adds to the count, hence
// before + 1.
TEST(SoundManager, OutOfRangeOrSwitchedOffPlaysNothing) {
    Sound s;
    int before = s.engine.objectCount();
    s.sound->CreateEffectSFX(3);  // the list's length
    s.sound->CreateEffectSFX(-1);
    s.sound->CreateUISFX(2);
    EXPECT_EQ(s.engine.objectCount(), before);
    s.sound->CreateEffectSFX(0);
    s.sound->SetSFX(false);
    s.sound->CreateEffectSFX(0);
    s.sound->CreateUISFX(0);
    EXPECT_EQ(s.engine.objectCount(), before + 1);
    s.engine.Step(1.0f / 60);
    EXPECT_EQ(s.Objects("Effect SFX"), 1) << "a sound already playing plays to its end";
}

// The whole second object must go, not just its component, and the static Instance must still
// point to the first manager.
TEST(SoundManager, ALaterCopyDestroysItself) {
    Sound s;
    GameObject* second = s.engine.CreateObject("Sound Manager");
    second->AddComponent<SoundManager>();
    s.engine.Step(1.0f / 60);
    EXPECT_EQ(SoundManager::Instance.get(), s.sound);
    EXPECT_EQ(s.Objects("Sound Manager"), 1);
}

}  // namespace
}  // namespace pk::game::testing
