// The random box bought for crystals against a real backend balance, the stage reward's draw,
// and the reveal screen in the battle scene.
#include <map>

#include "common/secure_random.h"
#include "engine/core/animator.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/scene/camera.h"
#include "engine/ui/text.h"
#include "game/battle/in_game_controller.h"
#include "game/battle/stat.h"
#include "game/battle/unit.h"
#include "game/data/random_box.h"
#include "game/data/random_box_ui.h"
#include "game/shell/scene_loader.h"
#include "tests/economy/economy_fixture.h"
#include "tests/support/answer_dropper.h"

namespace pk::game::testing {
namespace {

// Owned copies of each kind: 1 for the unit itself plus its spares.
std::map<std::string, int> Copies(const DataController& data) {
    std::map<std::string, int> out;
    for (const auto& [key, record] : data.HeroDictionary)
        out[key] = 1 + record[2];
    return out;
}

// The one kind whose copies grew, or "" when none or several did.
std::string Gained(const std::map<std::string, int>& before, const DataController& data) {
    std::string gained;
    for (const auto& [key, count] : Copies(data)) {
        auto it = before.find(key);
        int was = it == before.end() ? 0 : it->second;
        if (count == was + 1 && gained.empty())
            gained = key;
        else if (count != was)
            return "";
    }
    return gained;
}

RandomBoxUI* Reveal(Engine& e) {
    return e.FindObjectOfType<RandomBoxUI>();
}

class RandomBoxOnBackend : public EconomyTest {
  protected:
};

TEST_P(RandomBoxOnBackend, HundredCrystalsBuyOneUnitAndTheRevealPlaysOut) {
    EconomyRun run(backend());
    DataController& data = run.data();
    data.crystal = 100;  // memory may lag behind the backend's 250
    auto before = Copies(data);
    int saves = data.saveDataCount;
    GameObject* canvas = run.engine().Find("Canvas");
    ASSERT_NE(canvas, nullptr);

    data.OpenRandomBox();
    ASSERT_TRUE(run.StepUntil([&] { return Reveal(run.engine()) != nullptr; }));
    EXPECT_EQ(data.crystal, kStartingCrystals - 100);
    std::string unit = Gained(before, data);
    ASSERT_FALSE(unit.empty()) << "exactly one unit copy is added";
    EXPECT_EQ(data.saveDataCount, saves + 1);

    // The battle's interface is hidden; the unit shows one second after the start, not before.
    // (No backend call until then: waiting for one steps frames.)
    RandomBoxUI& reveal = *Reveal(run.engine());
    EXPECT_FALSE(canvas->activeSelf());
    EXPECT_EQ(reveal.unitNum, std::stoi(unit));
    EXPECT_FALSE(reveal.closeButton->activeSelf());
    run.Frames(50);
    EXPECT_EQ(reveal.figure(), nullptr);
    EXPECT_FALSE(reveal.fx1->activeSelf());
    run.Frames(15);
    GameObject* figure = reveal.figure();
    ASSERT_NE(figure, nullptr);
    EXPECT_TRUE(figure->activeInHierarchy());
    EXPECT_TRUE(reveal.fx1->activeSelf());
    EXPECT_TRUE(reveal.fx2->activeSelf());
    EXPECT_TRUE(reveal.closeButton->activeSelf());
    EXPECT_TRUE(reveal.unitNameText->gameObject()->activeSelf());
    EXPECT_EQ(reveal.unitNameText->text, data.UnitName.at(size_t(reveal.unitNum - 1)));

    // Only a picture: nothing that acts, is hit or moves.
    run.Frames(1);
    EXPECT_EQ(figure->GetComponent<Unit>(), nullptr);
    EXPECT_EQ(figure->GetComponent<Stat>(), nullptr);
    EXPECT_EQ(figure->GetComponent<Rigidbody2D>(), nullptr);
    EXPECT_EQ(figure->GetComponent<CircleCollider2D>(), nullptr);
    auto* animator = figure->GetComponentInChildren<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->GetFloat("RunState"), 0.5f);
    EXPECT_EQ(InGameController::Instance->friendlyList.size(), 1u)
        << "the figure joined the battle";

    // Saved at once, not a deferred save's seconds later: its crystals are spent already, and a
    // killed process must not keep the charge without the unit. The save's answer is waited
    // for without a frame (no deferred save can go out meanwhile): a read sent before it may be
    // served first by another of a server's connections.
    ASSERT_TRUE(data.backend->WaitForAnswers(std::chrono::seconds(20)));
    EXPECT_TRUE(run.StoredObject("PlayerData").contains(unit)) << "unit " << unit;

    // Closing in the battle brings the interface back and leaves for the lobby.
    reveal.OnCloseButton();
    EXPECT_TRUE(canvas->activeSelf());
    EXPECT_TRUE(
        run.StepUntil([&] { return run.engine().scenes.activeSceneName() == "Lobby"; }, 20));
    EXPECT_EQ(Reveal(run.engine()), nullptr);
}

TEST_P(RandomBoxOnBackend, TooFewCrystalsChargeNothing) {
    struct Case {
        int inMemory;
        int64_t spendFirst;  // taken from the backend balance before the box
        int crystalAfter;
    } cases[] = {
        // Memory alone says no: no backend call at all.
        {99, 0, 99},
        // Memory says yes, the backend says 50: memory learns the backend's balance.
        {100, kStartingCrystals - 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.inMemory << " in memory");
        EconomyRun run(backend());
        DataController& data = run.data();
        if (c.spendFirst > 0) {
            backend::SubtractCurrencyAnswer spent;
            ASSERT_TRUE(run.Await(
                [&](auto& owner, auto ok, auto fail) {
                    data.backend->SubtractCurrency(owner, {"GD", c.spendFirst}, ok, fail);
                },
                spent));
        }
        int64_t balance = run.Crystals();
        auto before = Copies(data);
        data.crystal = c.inMemory;
        data.OpenRandomBox();
        ASSERT_TRUE(run.StepUntil([&] { return run.log().Contains("보석이 부족합니다"); }));
        run.Frames(30);
        EXPECT_EQ(data.crystal, c.crystalAfter);
        EXPECT_EQ(run.Crystals(), balance);
        EXPECT_EQ(Copies(data), before);
        EXPECT_EQ(Reveal(run.engine()), nullptr);
    }
}

TEST_P(RandomBoxOnBackend, ABackendThatIsDownChargesNothingAndSaysSo) {
    EconomyRun run(backend());
    DataController& data = run.data();
    data.crystal = 200;
    auto before = Copies(data);
    if (backend().isServer())
        backend().StopServer();
    else
        data.backend = backend::Client::Http(
            {"http://127.0.0.1:1", std::chrono::seconds(1), std::chrono::seconds(2), 1},
            run.engine().mainThread);
    data.OpenRandomBox();
    ASSERT_TRUE(run.StepUntil([&] { return run.log().Contains("오류가 발생하였습니다"); }));
    EXPECT_EQ(data.crystal, 200);
    EXPECT_EQ(Copies(data), before);
    EXPECT_EQ(Reveal(run.engine()), nullptr);
}

TEST_P(RandomBoxOnBackend, AChargeWhoseAnswerIsLostIsAskedAgainAndBuysOneBox) {
    if (!backend().isServer()) GTEST_SKIP() << "only a server has a network to lose an answer in";
    EconomyRun run(backend());
    DataController& data = run.data();
    // Through a network that loses the charge's answers.
    pk::test::AnswerDropper relay(backend().port());
    ASSERT_TRUE(run.ReachServerThrough(relay.url()));
    data.crystal = int(kStartingCrystals);
    auto before = Copies(data);
    const std::string subtract(backend::op::kSubtractCurrency);
    relay.DropAnswers(subtract, 2);

    data.OpenRandomBox();
    ASSERT_TRUE(run.StepUntil([&] { return Reveal(run.engine()) != nullptr; }, 40));
    EXPECT_EQ(relay.Dropped(subtract), 2) << "charged by the first try, answered on the third";
    EXPECT_TRUE(run.log().Contains("오류가 발생하였습니다"));
    EXPECT_FALSE(Gained(before, data).empty()) << "exactly one unit more";
    EXPECT_EQ(data.crystal, kStartingCrystals - RandomBox::kPrice);
    EXPECT_EQ(run.Crystals(), kStartingCrystals - RandomBox::kPrice) << "charged once";
    // Nothing more is tried once the answer is in.
    run.StepFor(3 * DataController::kSaveDelay / 2);
    EXPECT_EQ(run.Crystals(), kStartingCrystals - RandomBox::kPrice);
    EXPECT_FALSE(Gained(before, data).empty());
}

TEST_P(RandomBoxOnBackend, InTheLobbyClosingStaysInTheLobby) {
    EconomyRun run(backend());
    ASSERT_TRUE(run.engine().scenes.LoadScene("Lobby"));
    run.Frames(1);
    std::vector<GameObject*> canvases = run.engine().FindGameObjectsWithTag("Canvas");
    ASSERT_FALSE(canvases.empty());
    run.data().OpenRandomBox(StageEnemyTable{{4, 0}});
    RandomBoxUI* reveal = Reveal(run.engine());
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->scene, "Lobby");
    for (GameObject* c : canvases)
        EXPECT_FALSE(c->activeSelf()) << c->name;
    run.Frames(65);
    ASSERT_NE(reveal->figure(), nullptr);
    EXPECT_NE(Camera::main(), nullptr) << "something draws the figure";
    reveal->OnCloseButton();
    run.Frames(2);
    EXPECT_EQ(Reveal(run.engine()), nullptr);
    for (GameObject* c : canvases)
        EXPECT_TRUE(c->activeSelf()) << c->name;
    run.Frames(120);
    EXPECT_EQ(run.engine().scenes.activeSceneName(), "Lobby");
}

PK_ECONOMY_SUITE(RandomBoxOnBackend);

// --- The draws themselves, without a backend.

struct DrawWorld {
    Engine engine{EngineConfig{29, ""}};
    DataController* data = nullptr;
    RandomBox* box = nullptr;

    // kinds: the size of UnitList; rows: the unit numbers that have a balance row.
    DrawWorld(int kinds, std::vector<int> rows) {
        log::SetStderr(false);
        GameObject* o = engine.CreateObject("DataController");
        data = o->AddComponent<DataController>();
        box = o->AddComponent<RandomBox>();
        data->randomBox = box;
        for (int i = 0; i < kinds; ++i)
            data->UnitList.push_back(
                Template{"Unit", [](Engine& e) { return e.CreateObject("Unit"); }});
        for (int u : rows)
            data->UnitStat[std::to_string(u)] = {};
        // The reveal of each draw is not needed here.
        box->ui = Template{"Reveal", [](Engine& e) {
                               GameObject* r = e.CreateObject("Reveal");
                               r->AddComponent<RandomBoxUI>();
                               return r;
                           }};
    }
    ~DrawWorld() { data->backend.reset(); }

    // Units drawn, counted by unit number.
    template <class Draw>
    std::map<std::string, int> Draws(int n, Draw draw) {
        std::map<std::string, int> counts;
        for (int i = 0; i < n; ++i) {
            data->HeroDictionary.clear();
            draw();
            for (const auto& entry : data->HeroDictionary)
                ++counts[entry.first];
            for (RandomBoxUI* r : engine.FindObjectsOfType<RandomBoxUI>())
                engine.DestroyImmediate(r->gameObject());
        }
        return counts;
    }
};

TEST(RandomBoxDraw, EveryKindWithABalanceRowIsEquallyLikely) {
    struct Case {
        int kinds;
        std::vector<int> rows;
    } cases[] = {
        {12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        // Kinds without a row are never drawn; the rest share the chances.
        {12, {2, 5, 11}},
    };
    for (const Case& c : cases) {
        DrawWorld world(c.kinds, c.rows);
        const int n = 600 * int(c.rows.size());
        auto counts = world.Draws(n, [&] { world.box->openRandomBox(); });
        EXPECT_EQ(counts.size(), c.rows.size());
        for (int u : c.rows) {
            // One standard deviation is at most 24 draws here: ±100 is over four.
            EXPECT_NEAR(counts[std::to_string(u)], 600, 100) << "unit " << u;
        }
    }
}

TEST(RandomBoxDraw, StageRewardFollowsTheRowsOfTheTable) {
    DrawWorld world(12, {5, 7});
    StageEnemyTable table{{5, 0}, {5, 2}, {7, 1}, {9, 0}};  // 9 has no balance row
    auto counts = world.Draws(3000, [&] { world.data->OpenRandomBox(table); });
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_NEAR(counts["5"], 2000, 110);
    EXPECT_NEAR(counts["7"], 1000, 110);
}

TEST(RandomBoxDraw, OwnedKindGainsASpareAndANewKindComesLastAtTierZero) {
    struct Case {
        int drawn;
        HeroRecord before;  // of the drawn kind; level 0: not owned
        HeroRecord after;
    } cases[] = {
        {7, {1, 5, 0}, {1, 5, 1}},
        {9, {0, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawn);
        DrawWorld world(12, {c.drawn});
        std::string key = std::to_string(c.drawn);
        world.data->HeroDictionary["3"] = {2, 10, 4};
        if (c.before[1] > 0) world.data->HeroDictionary[key] = c.before;
        world.data->HeroDictionary["5"] = {0, 2, 0};
        size_t owned = world.data->HeroDictionary.size();
        // The row's tier never matters: the reward is tier 0 or one spare copy.
        world.data->OpenRandomBox(StageEnemyTable{{c.drawn, 3}});
        EXPECT_EQ(world.data->HeroDictionary[key], c.after);
        EXPECT_EQ(world.data->saveDataCount, 1);
        if (c.before[1] == 0) {
            ASSERT_EQ(world.data->HeroDictionary.size(), owned + 1);
            EXPECT_EQ(std::prev(world.data->HeroDictionary.end())->first, key) << "listed last";
        } else {
            EXPECT_EQ(world.data->HeroDictionary.size(), owned);
        }
    }
}

TEST(RandomBoxDraw, ATableWithoutAnyDrawableKindAddsNothingAndDoesNotHang) {
    DrawWorld world(12, {1});
    world.data->OpenRandomBox(StageEnemyTable{{9, 0}, {10, 1}});
    world.data->OpenRandomBox(StageEnemyTable{});
    EXPECT_TRUE(world.data->HeroDictionary.empty());
    EXPECT_EQ(world.data->saveDataCount, 0);
}

}  // namespace
}  // namespace pk::game::testing
