#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/content/art.h"

namespace pk::game {
namespace {

// The divisor is count itself, so count must be above zero, and a window that runs past the end of
// the samples reads as quieter than it is.
float Rms(const std::vector<float>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count && i < s.size(); ++i)
        sum += double(s[i]) * s[i];
    return float(std::sqrt(sum / double(count)));
}

std::vector<AudioClipRef> AllClips() {
    const GameArt& art = Art();
    std::vector<AudioClipRef> all = art.uiSounds;
    all.insert(all.end(), art.effectSounds.begin(), art.effectSounds.end());
    static const AudioClipRef lobby = MakeLobbyMusic(), battle = MakeBattleMusic();
    all.push_back(lobby);
    all.push_back(battle);
    return all;
}

TEST(Sounds, ListsAreInTheirIndexOrder) {
    const GameArt& art = Art();
    const std::vector<std::string> ui = {"ui_click", "ui_tab", "ui_confirm", "ui_box_open",
                                         "ui_deny"};
    const std::vector<std::string> fx = {"fx_melee_hit", "fx_bow_shot", "fx_magic_cast"};
    ASSERT_EQ(art.uiSounds.size(), size_t(kUiSoundCount));
    ASSERT_EQ(art.effectSounds.size(), size_t(kEffectSoundCount));
    for (size_t i = 0; i < ui.size(); ++i)
        EXPECT_EQ(art.uiSounds[i]->name, ui[i]);
    for (size_t i = 0; i < fx.size(); ++i)
        EXPECT_EQ(art.effectSounds[i]->name, fx[i]);
    // The loops above fix the names by position; these two tie the index constants to the clips
    // that lookup by name returns.
    EXPECT_EQ(art.effectSounds[kFxBowShot], art.Clip("fx_bow_shot"));
    EXPECT_EQ(art.uiSounds[kUiBoxOpen], art.Clip("ui_box_open"));
}

TEST(Sounds, EveryClipIsAudibleMonoAndInRange) {
    for (const AudioClipRef& c : AllClips()) {
        ASSERT_TRUE(c);
        EXPECT_EQ(c->sampleRate, 44100) << c->name;
        EXPECT_EQ(c->channels, 1) << c->name;
        ASSERT_GT(c->frames(), 1000) << c->name;
        float peak = 0;
        for (float s : c->samples) {
            ASSERT_TRUE(std::isfinite(s)) << c->name;
            ASSERT_LE(std::fabs(s), 1.0f) << c->name;
            peak = std::max(peak, std::fabs(s));
        }
        // A single spike in silence would reach the peak, so the RMS over the whole clip must also
        // show lasting sound.
        EXPECT_GT(peak, 0.3f) << c->name;
        EXPECT_GT(Rms(c->samples, 0, c->samples.size()), 0.02f) << c->name;
    }
}

TEST(Sounds, OneShotsAreShortAndStartAndEndQuietly) {
    const GameArt& art = Art();
    std::vector<AudioClipRef> shots = art.uiSounds;
    shots.insert(shots.end(), art.effectSounds.begin(), art.effectSounds.end());
    for (const AudioClipRef& c : shots) {
        // An effect object lives as long as its clip, so clips stay short.
        EXPECT_LE(c->length(), 1.5f) << c->name;
        EXPECT_LT(std::fabs(c->samples.front()), 0.05f) << c->name;
        EXPECT_LT(std::fabs(c->samples.back()), 0.05f) << c->name;
    }
    for (const AudioClipRef& c : art.effectSounds)
        EXPECT_LE(c->length(), 0.6f) << c->name;
}

TEST(Sounds, MusicLoopsJoinWithoutAClickOrAGap) {
    AudioClipRef lobby = MakeLobbyMusic(), battle = MakeBattleMusic();
    for (const AudioClipRef& m : {lobby, battle}) {
        EXPECT_GE(m->length(), 8.0f) << m->name;
        EXPECT_LE(m->length(), 16.5f) << m->name;
        const auto& s = m->samples;
        EXPECT_LT(std::fabs(s.front() - s.back()), 0.05f) << m->name;
        // The join is inside the music, not in a faded-out pause.
        size_t tenth = size_t(m->sampleRate / 10);
        EXPECT_GT(Rms(s, 0, tenth), 0.03f) << m->name;
        EXPECT_GT(Rms(s, s.size() - tenth, tenth), 0.03f) << m->name;
    }
    EXPECT_NE(lobby->samples, battle->samples);
    EXPECT_EQ(MakeLobbyMusic()->samples, lobby->samples) << "made again, the same music";
}

}  // namespace
}  // namespace pk::game
