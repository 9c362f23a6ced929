#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/app.h"
#include "engine/scene/sprite_renderer.h"
#include "game/content/art.h"
#include "game/content/gallery.h"
#include "game/content/palette.h"
#include "game/content/sprite_loop.h"
#include "game/content/unit_rig.h"

namespace pk::game {
namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<Rgba8> pixels;  // rows from the top
    Rgba8 at(int x, int yFromTop) const { return pixels[size_t(yFromTop) * width + x]; }
};

Shot Load(const std::string& path) {
    Shot shot;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return shot;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    shot.width = s->w, shot.height = s->h;
    for (int y = 0; y < s->h; ++y) {
        auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            shot.pixels.push_back({row[4 * x], row[4 * x + 1], row[4 * x + 2], 255});
    }
    SDL_FreeSurface(s);
    return shot;
}

int Count(const Shot& s, int x0, int y0, int x1, int y1, Rgba8 colour) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += s.at(x, y) == colour;
    return n;
}

template <class Match>
int CountWhere(const Shot& s, int x0, int y0, int x1, int y1, Match match) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += match(s.at(x, y));
    return n;
}

int DistinctColours(const Shot& s) {
    std::set<uint32_t> seen;
    for (Rgba8 p : s.pixels)
        seen.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
    return int(seen.size());
}

// The real engine stepped without drawing.
TEST(Gallery, ShowsEveryKindInEveryStateAndTurnsPages) {
    Engine engine;
    RegisterGalleryScene(engine);
    ASSERT_TRUE(engine.scenes.LoadScene(kGallerySceneName));
    // Step through two seconds, noting which states each kind's rigs show.
    std::set<std::pair<int, int>> seen;  // (unit number, state)
    for (int i = 0; i < 120; ++i) {
        engine.Step(1.0f / 60);
        for (UnitRig* rig : engine.FindObjectsOfType<UnitRig>())
            seen.insert({rig->unitNumber, int(rig->state())});
    }
    for (int n = 1; n <= kUnitKindCount; ++n)
        for (AnimState s : {AnimState::Idle, AnimState::Walk, AnimState::MeleeAttack,
                            AnimState::RangedAttack, AnimState::MagicAttack})
            EXPECT_TRUE(seen.count({n, int(s)})) << "unit " << n << " " << AnimStateName(s);
    // Dying figures loop the death frames (one per kind on the first page).
    std::set<const Sprite*> deathShown;
    for (SpriteLoop* loop : engine.FindObjectsOfType<SpriteLoop>())
        if (!loop->frames.empty() && loop->frames[0]->name.find("/death/") != std::string::npos)
            deathShown.insert(loop->frames[0].get());
    EXPECT_EQ(deathShown.size(), size_t(kUnitKindCount));

    // The keep belongs to the second page: hidden now, shown after a key press.
    auto keepShown = [&] {
        for (SpriteRenderer* r : engine.FindObjectsOfType<SpriteRenderer>())
            if (r->sprite == Art().keep) return true;
        return false;
    };
    EXPECT_FALSE(keepShown());
    engine.input.PressKey(kKeySpace);
    engine.Step(1.0f / 60);
    engine.input.ReleaseKey(kKeySpace);
    engine.Step(1.0f / 60);
    EXPECT_TRUE(keepShown());
    EXPECT_TRUE(engine.FindObjectsOfType<UnitRig>().size() < 30u);
    // And back by itself after the page time.
    for (int i = 0; i < int(kPageSeconds * 60) + 5; ++i)
        engine.Step(1.0f / 60);
    EXPECT_FALSE(keepShown());
}

class GalleryScreenshot : public ::testing::Test {
  protected:
    std::string dir =
        (std::filesystem::temp_directory_path() / ("pk_gallery_" + std::to_string(::getpid())))
            .string();
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    Shot Take(int frames, bool turnPage) {
        AppOptions options;
        options.headless = true;
        App app(options);
        std::string error;
        EXPECT_TRUE(app.Open(&error)) << error;
        Engine engine;
        RegisterGalleryScene(engine);
        engine.scenes.LoadScene(kGallerySceneName);
        if (turnPage) engine.input.PressKey(kKeyRight);
        std::string path = dir + (turnPage ? "/page2.png" : "/page1.png");
        app.Run(engine, frames, [&](int frame) {
            if (frame == frames) {
                EXPECT_TRUE(app.SaveScreenshot(path, &error)) << error;
            }
        });
        return Load(path);
    }
};

TEST_F(GalleryScreenshot, UnitPageIsFullOfArt) {
    Shot s = Take(20, false);
    ASSERT_EQ(s.width, 540);
    ASSERT_EQ(s.height, 960);
    EXPECT_GT(DistinctColours(s), 60);
    // Rows of grass under the figures, outlined figures on them, portraits on the left.
    EXPECT_GT(Count(s, 80, 100, 540, 900, pal::kLeaf), 20000);
    EXPECT_GT(Count(s, 80, 100, 540, 900, pal::kOutline), 5000);
    EXPECT_GT(Count(s, 8, 100, 72, 900, pal::kGold), 1000);  // portrait frames
}

TEST_F(GalleryScreenshot, SecondPageShowsTheKeepFieldAndSkin) {
    Shot s = Take(20, true);
    ASSERT_EQ(s.width, 540);
    EXPECT_GT(DistinctColours(s), 60);
    // Upper part: the field and the keep's blue roofs; lower part: the wooden panel.
    EXPECT_GT(Count(s, 0, 60, 540, 400, pal::kLeaf), 10000);
    // The torch light brightens the keep, so its roofs are told by hue, not exact colour.
    auto blue = [](Rgba8 p) { return p.b > p.r + 60 && p.b > p.g + 30; };
    EXPECT_GT(CountWhere(s, 200, 200, 460, 400, blue), 300);
    EXPECT_GT(Count(s, 0, 400, 540, 960, pal::kUmber), 50000);
}

}  // namespace
}  // namespace pk::game
