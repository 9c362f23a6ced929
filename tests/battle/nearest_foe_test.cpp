// The nearest-foe search over its grid gives exactly the plain scan's answer: the same key,
// the same earlier unit on equal keys, in still crowds and through whole fights.
#include <random>

#include "tests/battle/battle_fixture.h"

namespace pk::game::testing {
namespace {

// cost, range, hp base/growth, damage base/growth, attack speed base/growth, move base/growth
Kind Fighter(int number, float damage, float moveSpeed, float scale, float range = 4) {
    Kind k;
    k.number = number;
    k.row = {12, range, 60, 0, damage, 0, 1.5f, 0, moveSpeed, 0};
    k.scale = scale;
    return k;
}

// Kinds 1 to 3 stand still, one, two and three wide; kinds 4 and 5 walk and fight.
BattleSetup Crowds() {
    BattleSetup s;
    s.kinds = {Fighter(1, 0, 0, 1), Fighter(2, 0, 0, 2), Fighter(3, 0, 0, 3),
               Fighter(4, 12, 2.5f, 1), Fighter(5, 9, 2, 1.2f, 20)};
    s.stageTable = {{4, 0}, {5, 0}};
    return s;
}

void ExpectSameAsScan(BattleWorld& w, GameObject* searcher, bool friendly, const char* what) {
    const UnitList& list = friendly ? w.battle().enemyList : w.battle().friendlyList;
    GameObject* scanned = FindNearbyObject::Scan(list, searcher->position());
    ASSERT_EQ(FindNearbyObject::Instance->Find(searcher, friendly), scanned)
        << what << ", searcher at " << searcher->position().x << "," << searcher->position().y;
}

TEST(NearestFoe, GridAnswersAsTheScanInStillCrowds) {
    struct Layout {
        const char* what;
        int units;
        float spread;    // the crowd stands in -spread..spread
        bool onLattice;  // whole-unit places, so that many keys are exactly equal
    };
    const Layout layouts[] = {
        {"a packed field", 600, 20, false},
        {"a lattice of equal keys", 400, 10, true},
        {"a few more than the scan takes alone", 60, 20, false},
        {"scattered far apart", 300, 2000, false},
        {"in a line", 200, 0, false},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        BattleWorld w(Crowds());
        std::mt19937 random(uint32_t(layout.units));
        auto place = [&](float spread) {
            if (layout.onLattice)
                return Vec2{float(std::uniform_int_distribution<int>(-10, 10)(random)),
                            float(std::uniform_int_distribution<int>(-10, 10)(random))};
            std::uniform_real_distribution<float> u(-spread, spread);
            return Vec2{u(random), layout.spread == 0 ? 3.0f : u(random)};
        };
        std::vector<Unit*> enemies, friends;
        for (int i = 0; i < layout.units; ++i) {
            enemies.push_back(w.SpawnEnemy(1 + i % 3, 0, place(layout.spread)));
            friends.push_back(w.Deploy(1 + (i / 3) % 3, place(layout.spread)));
        }
        GameObject* probe = w.engine().CreateObject("probe");
        std::uniform_real_distribution<float> beyond(-2.5f * layout.spread - 5,
                                                     2.5f * layout.spread + 5);
        auto check = [&](const char* when) {
            for (int q = 0; q < 150; ++q) {
                // From inside the crowd, from beyond it and from a unit's own place.
                Vec2 at = q % 3 == 0 ? place(layout.spread)
                          : q % 3 == 1
                              ? Vec2{beyond(random), beyond(random)}
                              : enemies[size_t(q) % enemies.size()]->gameObject()->position();
                probe->SetPosition(at);
                ExpectSameAsScan(w, probe, true, when);
                ExpectSameAsScan(w, probe, false, when);
            }
        };
        check("as placed");
        // Moves straight after an answer, with no step between, count as well as deaths.
        for (size_t i = 0; i < enemies.size(); i += 3)
            enemies[i]->gameObject()->SetPosition(place(layout.spread));
        for (size_t i = 0; i < friends.size(); i += 7)
            friends[i]->gameObject()->SetPosition(place(layout.spread));
        check("after moves");
        for (size_t i = 1; i < friends.size(); i += 4)
            friends[i]->SetState(UnitState::death);
        for (size_t i = 2; i < enemies.size(); i += 5)
            enemies[i]->SetState(UnitState::death);
        check("after deaths");
    }
}

// Checks every search a unit could make, for every living unit of both sides.
class SearchChecker : public Component {
  public:
    int checks = 0;

  protected:
    void LateUpdate() override {
        InGameController* battle = InGameController::Instance.get();
        if (!battle || engine().time.frameCount % 5 != 0) return;
        for (bool friendly : {true, false})
            for (const Ref<GameObject>& searcher :
                 friendly ? battle->friendlyList : battle->enemyList) {
                GameObject* s = searcher.get();
                if (!s) continue;
                const UnitList& foes = friendly ? battle->enemyList : battle->friendlyList;
                GameObject* scanned = FindNearbyObject::Scan(foes, s->position());
                GameObject* found = FindNearbyObject::Instance->Find(s, friendly);
                ++checks;
                if (found != scanned) {
                    auto where = [](const GameObject* o) {
                        return o ? ::testing::PrintToString(o->position().x) + "," +
                                       ::testing::PrintToString(o->position().y)
                                 : std::string("none");
                    };
                    ADD_FAILURE() << "frame " << engine().time.frameCount << ": the unit at "
                                  << where(s) << " finds the one at " << where(found)
                                  << ", the scan the one at " << where(scanned);
                    return;
                }
            }
    }
};

TEST(NearestFoe, GridAnswersAsTheScanThroughAWholeFight) {
    BattleWorld w(Crowds());
    w.Step();
    std::mt19937 random(5);
    std::uniform_real_distribution<float> inside(-12, 12), edge(-20, 20);
    for (int i = 0; i < 150; ++i) {
        w.Deploy(4 + i % 2, {inside(random), inside(random)});
        w.SpawnEnemy(4 + (i / 2) % 2, 0, {i % 2 ? edge(random) : 20.0f, edge(random)});
    }
    auto* checker = w.engine().CreateObject("checker")->AddComponent<SearchChecker>();
    size_t before = w.battle().enemyList.size() + w.battle().friendlyList.size();
    w.Step(1500);  // 30 seconds of fighting
    size_t after = w.battle().enemyList.size() + w.battle().friendlyList.size();
    EXPECT_LT(after, before / 2) << "the fight should have thinned both sides";
    EXPECT_GT(checker->checks, 20000);
}

}  // namespace
}  // namespace pk::game::testing
