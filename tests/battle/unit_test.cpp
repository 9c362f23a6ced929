// Unit behaviour: target order, reach, attack timing, side-steps, deaths and the base.
#include <cmath>

#include "tests/battle/battle_fixture.h"

namespace pk::game::testing {
namespace {

// cost, range, hp base/growth, damage base/growth, attack speed base/growth, move base/growth
Kind Fighter(int number, float damage, float attackSpeed, float moveSpeed, float hp = 100,
             float scale = 1) {
    Kind k;
    k.number = number;
    // The growth values are zero, so tier, level and clock leave the numbers as given. The range
    // of 4 is compared with a squared distance, so these fighters reach 2 units.
    k.row = {12, 4, hp, 0, damage, 0, attackSpeed, 0, moveSpeed, 0};
    k.scale = scale;
    return k;
}

// Kind 1: a melee fighter; kind 2: a dummy that neither walks nor hits; kinds 3 and 4: dummies
// two and three units wide.
BattleSetup Arena() {
    BattleSetup s;
    s.kinds = {Fighter(1, 10, 2, 2), Fighter(2, 0, 0, 0, 1000), Fighter(3, 0, 0, 0, 1000, 2),
               Fighter(4, 0, 0, 0, 1000, 3)};
    s.stageTable = {{2, 0}};
    return s;
}

// The key is the distance between centres minus half the target's scale, and a later candidate
// wins only with a smaller key. In the last row (-3, -4) is 5 away and has the key 4.5, while the
// next best, (7, 1), has about 6.6.
TEST(UnitBehaviour, NearestTargetIsDistanceMinusHalfTheWidthTiesToTheEarlier) {
    struct Candidate {
        int kind;
        Vec2 at;
    };
    struct Case {
        const char* what;
        std::vector<Candidate> enemies;
        int expected;  // index into enemies
    };
    const std::vector<Case> cases = {
        {"plain nearest", {{2, {6, 0}}, {2, {5, 0}}}, 1},
        {"wide one counts nearer", {{2, {5, 0}}, {3, {5.4f, 0}}}, 1},  // 4.5 against 4.4
        {"equal keys: the earlier", {{2, {5, 0}}, {2, {0, 5}}}, 0},
        {"equal keys across widths", {{4, {6, 0}}, {2, {5, 0}}}, 0},  // 4.5 and 4.5
        {"equal keys, wide one later", {{2, {5, 0}}, {4, {6, 0}}}, 0},
        {"depth of the list", {{2, {9, 0}}, {2, {8, 0}}, {2, {7, 1}}, {2, {-3, -4}}}, 3},
    };
    for (const Case& c : cases) {
        BattleWorld w(Arena());
        w.Step();
        Unit* searcher = w.Deploy(2, {0, 0});
        std::vector<Unit*> enemies;
        for (const Candidate& e : c.enemies)
            enemies.push_back(w.SpawnEnemy(e.kind, 0, e.at));
        // True searches the enemies, false the friendly side. No frame has run since the units
        // were placed, so the distances are exactly those of the table.
        GameObject* found = FindNearbyObject::Instance->Find(searcher->gameObject(), true);
        EXPECT_EQ(found, enemies[c.expected]->gameObject()) << c.what;
    }
}

TEST(UnitBehaviour, EnemiesSeekTheFriendlySideBaseIncluded) {
    BattleWorld w(Arena());
    w.Step();
    Unit* enemy = w.SpawnEnemy(2, 0, {10, 0});
    // The base is two wide: key 10 - 1 = 9; this unit: 9.3 - 0.5 = 8.8.
    Unit* near = w.Deploy(2, {10, 9.3f});
    EXPECT_EQ(FindNearbyObject::Instance->Find(enemy->gameObject(), false), near->gameObject());
    near->gameObject()->SetPosition({10, 9.6f});  // 9.1: the base wins
    EXPECT_EQ(FindNearbyObject::Instance->Find(enemy->gameObject(), false), w.base()->gameObject());
    EXPECT_EQ(FindNearbyObject::Instance->Find(w.base()->gameObject(), true), enemy->gameObject());
    // The enemy's object still exists, so a null result shows that the search goes by this list
    // and not by what is in the scene.
    w.battle().enemyList.clear();
    EXPECT_EQ(FindNearbyObject::Instance->Find(w.base()->gameObject(), true), nullptr);
}

TEST(UnitBehaviour, AttackRangeIsComparedWithTheSquaredDistance) {
    struct Case {
        float range, distance;
        bool inReach;
    };
    // The range is not squared while the distance is, so 4 reaches 2 units and 9 reaches 3. The
    // limit itself counts as in reach: 2 × 2 = 4 passes, while 2.01 gives 4.04 and fails.
    const Case cases[] = {{4, 2, true}, {4, 2.01f, false}, {4, 1.5f, true},
                          {9, 3, true}, {9, 3.01f, false}, {1, 1, true}};
    for (const Case& c : cases) {
        BattleSetup s = Arena();
        s.kinds[0].row[1] = c.range;
        BattleWorld w(s);
        w.Step();
        Unit* u = w.Deploy(1, {0, 5});
        Unit* e = w.SpawnEnemy(2, 0, {c.distance, 5});
        w.Step();
        // Set by hand, so the result does not depend on the unit having found its target by
        // itself.
        u->target = e;
        // The call also switches the state, which the next line reads.
        EXPECT_EQ(u->CheckDistance(), c.inReach) << c.range << " at " << c.distance;
        EXPECT_EQ(u->state, c.inReach ? UnitState::attack : UnitState::run);
    }
}

TEST(UnitBehaviour, FirstSwingAtOnceAndEachHitOneIntervalAfterItsSwing) {
    BattleWorld w(Arena());
    w.Step();
    Unit* u = w.Deploy(1, {0, 5});  // damage 10, two attacks a second
    Unit* e = w.SpawnEnemy(2, 0, {1, 5});
    std::vector<double> swings, hits;
    float hp = e->stat->currentHP;
    bool attacked = false;
    // 200 frames of 0.02 are four seconds, room for several swings at two a second.
    for (int frame = 0; frame < 200; ++frame) {
        w.Step();
        double now = w.engine().time.time;
        if (!attacked && u->state == UnitState::attack) {
            attacked = true;
            // The frame that brought it into reach already swung.
            EXPECT_TRUE(u->characterRig->IsTriggerSet("Attack"));
        }
        // Consuming clears the trigger, so each swing is recorded once. It has to come after the
        // check above, which needs the trigger still set.
        if (u->characterRig->ConsumeTrigger("Attack")) swings.push_back(now);
        if (e->stat->currentHP != hp) {
            EXPECT_EQ(e->stat->currentHP, hp - 10);
            hp = e->stat->currentHP;
            hits.push_back(now);
        }
    }
    ASSERT_TRUE(attacked);
    ASSERT_GE(swings.size(), 3u);
    ASSERT_GE(hits.size(), 2u);
    // Two attacks a second are 0.5 seconds apart. A timer is only looked at once a frame, so a
    // swing may come up to 0.02 late but not early.
    for (size_t i = 0; i + 1 < swings.size(); ++i) {
        double gap = swings[i + 1] - swings[i];
        EXPECT_GE(gap, 0.5 - 1e-6);
        EXPECT_LE(gap, 0.52 + 1e-6);  // at most a frame late
    }
    // A hit trails its own swing by one interval, so hit i belongs to swing i, and the last swing
    // may still be waiting for its hit.
    for (size_t i = 0; i < hits.size(); ++i)
        EXPECT_NEAR(hits[i] - swings[i], 0.5, 0.02 + 1e-6) << "hit " << i;
}

TEST(UnitBehaviour, MeleeHitOnATargetThatLeftItsReachDealsNothing) {
    BattleWorld w(Arena());
    w.Step();
    Unit* u = w.Deploy(1, {0, 5});
    Unit* e = w.SpawnEnemy(2, 0, {1, 5});
    // The attack state means a swing has begun; its blow is due half a second later, which leaves
    // time to move the target away.
    ASSERT_TRUE(w.StepUntil([&] { return u->state == UnitState::attack; }, 3));
    e->gameObject()->SetPosition({12, 12});  // gone before the blow lands
    // 30 frames are 0.6 seconds, past the moment the blow was due.
    w.Step(30);
    EXPECT_EQ(e->stat->currentHP, 1000);
    EXPECT_EQ(u->state, UnitState::run);
}

TEST(UnitBehaviour, BlockedByItsOwnSideItSideStepsByItsOwnAngleOrStands) {
    for (bool boxedIn : {false, true}) {
        BattleWorld w(Arena());
        w.Step();
        w.SpawnEnemy(2, 0, {0, 19});
        Unit* a = w.Deploy(1, {0, 10});  // walks up towards the enemy
        w.Deploy(2, {0, 11});            // stands in its way
        if (boxedIn) {
            // The unit heads straight up, so these two stand one unit away exactly where a
            // side-step of 75° to either side would lead.
            w.Deploy(2, Vec2{0, 10} + Rotate({0, 1}, 75));
            w.Deploy(2, Vec2{0, 10} + Rotate({0, 1}, -75));
        }
        ASSERT_TRUE(w.StepUntil([&] { return a->state == UnitState::run; }, 3));
        Vec2 before = a->gameObject()->position();
        w.Step();
        Vec2 moved = a->gameObject()->position() - before;
        if (boxedIn) {
            EXPECT_LT(moved.Length(), 1e-4f) << "boxed in, it stands";
            continue;
        }
        // At speed 2 a free frame covers 0.04 units, so more than half of that shows a real step
        // and gives a direction worth measuring.
        ASSERT_GT(moved.Length(), 0.02f);
        float angle = std::atan2(moved.y, moved.x) * kRad2Deg;
        // Straight up is 90°, so the step goes towards 165° or 15°, depending on the sign the unit
        // drew.
        EXPECT_NEAR(angle, 90 + a->changeAxis, 2) << "changeAxis " << a->changeAxis;
    }
}

TEST(UnitBehaviour, EachUnitDrawsItsSideStepAngle) {
    BattleWorld w(Arena());
    w.Step();
    int plus = 0, minus = 0;
    for (int i = 0; i < 40; ++i) {
        // The units stand on a grid one unit apart, eight to a row. The angle is read right after
        // the deployment, so it is drawn without a frame being stepped.
        float axis = w.Deploy(2, {float(i % 8) - 4, float(i / 8) - 4})->changeAxis;
        ASSERT_TRUE(axis == 75 || axis == -75) << axis;
        (axis > 0 ? plus : minus)++;
    }
    // Forty even draws give about twenty of each sign, so five is a wide margin, and the fixed
    // seed makes the outcome repeatable.
    EXPECT_GT(plus, 5);
    EXPECT_GT(minus, 5);
}

TEST(UnitBehaviour, EnemyKillPaysItsCostAndCountsFriendlyDeathDoesNot) {
    BattleSetup s = Arena();
    s.kinds.push_back(Fighter(5, 1000, 2, 0));  // an enemy that kills in one blow
    BattleWorld w(s);
    w.Step();
    InGameController& b = w.battle();
    Unit* u = w.Deploy(1, {0, 5});
    Unit* weak = w.SpawnEnemy(1, 0, {1, 5});  // 100 hp at multiplier -1: 100 here
    // Fewer hit points than the fighter's 10 damage, so a single blow kills.
    weak->stat->currentHP = 5;
    ASSERT_TRUE(w.StepUntil([&] { return weak->state == UnitState::death; }, 5));
    EXPECT_EQ(b.killedEnemiesCount, 1);
    // The bounty is the enemy's own cost, 12 for this kind, so the gold goes from 50 to 62.
    EXPECT_EQ(b.ingameGold, 50 + weak->stat->cost);
    EXPECT_TRUE(b.enemyList.empty());
    // The collider is switched off at death, so the body that stays behind blocks nobody.
    EXPECT_FALSE(weak->GetComponent<CircleCollider2D>()->enabled());
    Ref<GameObject> corpse = weak->gameObject();
    // 70 frames are 1.4 seconds, just short of the 1.5 the body stays; the ten after them bring it
    // to 1.6 and it is gone.
    w.Step(70);
    EXPECT_TRUE(corpse) << "the body stays 1.5 seconds";
    w.Step(10);
    EXPECT_FALSE(corpse);

    Unit* killer = w.SpawnEnemy(5, 0, {0, 6});
    // Read again after the first kill, so the check below sees only what the friendly death
    // changes.
    int gold = b.ingameGold;
    ASSERT_TRUE(w.StepUntil([&] { return u->state == UnitState::death; }, 5));
    EXPECT_EQ(b.killedEnemiesCount, 1);
    EXPECT_EQ(b.ingameGold, gold);
    // The dead unit has left the list and only the base remains in it.
    EXPECT_EQ(b.friendlyList.size(), 1u);
    // Hit points stop at zero: 1000 damage against at most 100 does not leave a negative number.
    EXPECT_EQ(u->stat->currentHP, 0);
    EXPECT_NE(killer->state, UnitState::death);
}

TEST(UnitBehaviour, DamagedToExactlyZeroDies) {
    BattleWorld w(Arena());
    w.Step();
    Unit* e = w.SpawnEnemy(2, 0, {5, 5});
    e->stat->currentHP = 10;
    // False is the answer for a hit that kills. Damage equal to the remaining hit points is
    // enough.
    EXPECT_FALSE(Unit::ApplyDamage(e, 10));
    EXPECT_EQ(e->state, UnitState::death);
    EXPECT_EQ(e->stat->currentHP, 0);
    // Death is final.
    e->SetState(UnitState::run);
    EXPECT_EQ(e->state, UnitState::death);
}

TEST(UnitBehaviour, LethalHitOnTheBaseEndsTheBattleAndKeepsItsHitPoints) {
    BattleSetup s = Arena();
    s.kinds.push_back(Fighter(5, 600, 2, 0));
    s.startSpawner = true;
    BattleWorld w(s);
    w.Step();
    InGameController& b = w.battle();
    // 1.5 units are within the reach of 2, so this enemy, whose speed is 0, can hit the base from
    // where it stands.
    Unit* killer = w.SpawnEnemy(5, 0, {1.5f, 0});
    // Taken now, because the end empties enemyList and destroys the object; the Ref then tells
    // that it is gone.
    Ref<GameObject> killerObject = killer->gameObject();
    ASSERT_TRUE(w.StepUntil([&] { return !b.gameState; }, 3));
    EXPECT_LT(b.time, 600);
    EXPECT_EQ(w.base()->stat->currentHP, 500);
    EXPECT_EQ(w.base()->state, UnitState::isNotUnit);
    EXPECT_TRUE(w.resultPanel()->activeSelf());
    EXPECT_TRUE(b.enemyList.empty());
    // Enemies cleared away at the end are not kills, so they add nothing to the count.
    EXPECT_EQ(b.killedEnemiesCount, 0);
    w.Step();
    EXPECT_FALSE(killerObject) << "every enemy is removed at the end";
}

TEST(UnitBehaviour, BaseShootsItsNearestEnemyAtAnyDistanceEveryOneAndAHalfSeconds) {
    BattleSetup s = Arena();
    // One point a shot shows each hit as a change and keeps the target alive for the whole run.
    s.baseDamage = 1;
    s.projectileSpeed = 20;
    BattleWorld w(s);
    w.Step();
    // About 25.5 units away, a squared distance of 648. That is far above the base's attackRange
    // of 100, which does not hold its shots back.
    Unit* far = w.SpawnEnemy(2, 0, {18, 18});
    std::vector<double> hits;
    float hp = far->stat->currentHP;
    for (int frame = 0; frame < 50 * 8; ++frame) {
        w.Step();
        if (far->stat->currentHP != hp) {
            hp = far->stat->currentHP;
            hits.push_back(w.engine().time.time);
        }
    }
    ASSERT_GE(hits.size(), 4u);
    // The target stands still, so each shot flies equally long and the gaps between hits equal the
    // gaps between shots. The tolerance is one frame and a little for rounding.
    for (size_t i = 0; i + 1 < hits.size(); ++i)
        EXPECT_NEAR(hits[i + 1] - hits[i], 1.5, 0.021);
}

}  // namespace
}  // namespace pk::game::testing
