// Unit stats: identity from names, the stat multiplier, cost rounding and enemy levels.
#include "tests/battle/battle_fixture.h"

namespace pk::game::testing {
namespace {

// cost, range, hp base/growth, damage base/growth, attack speed base/growth, move base/growth
const UnitStatRow kRow{12.5f, 4, 100, 10, 20, 2, 1, 0.05f, 2, 0.1f};

BattleSetup OneKind(UnitStatRow row = kRow, int number = 1) {
    BattleSetup s;
    Kind k;
    k.number = number;
    k.row = row;
    s.kinds = {k};
    // The stage table has to name the same unit number, or the waves would ask for a kind this
    // world lacks.
    s.stageTable = {{number, 0}};
    return s;
}

// The base takes its hit points from the setup on its own object and not from a table row, and 999
// is not the number of any row here.
TEST(UnitStats, BaseKeepsItsOwnNumbers) {
    BattleWorld w;
    Stat* s = w.base()->stat;
    EXPECT_EQ(s->no, 999);
    EXPECT_TRUE(s->isFriendly);
    EXPECT_EQ(s->hp, 500);
    EXPECT_EQ(s->currentHP, s->hp);
    EXPECT_EQ(s->attackRange, 100);
}

TEST(UnitStats, DeployedUnitTakesItsRecordAndRow) {
    struct Case {
        int tier, level, multiplier;
    };
    // The multiplier is 10 × tier + level - 1, the number of growth steps added to the row's base:
    // tier 2 at level 3 gives 20 + 2 = 22.
    const Case cases[] = {{0, 1, 0}, {0, 10, 9}, {2, 3, 22}, {5, 10, 59}};
    for (const Case& c : cases) {
        BattleWorld w(OneKind());
        // The record holds tier and level and must be in place before the unit is deployed,
        // because its stats are worked out from it then.
        w.data().HeroDictionary["1"] = {c.tier, c.level, 0};
        Stat* s = w.Deploy(1, {3, 3})->stat;
        float k = float(c.multiplier);
        EXPECT_EQ(s->no, 1);
        EXPECT_TRUE(s->isFriendly);
        EXPECT_EQ(s->tier, c.tier);
        EXPECT_EQ(s->level, c.level);
        EXPECT_EQ(s->cost, 12);
        EXPECT_EQ(s->attackRange, 4);
        EXPECT_EQ(s->hp, 100 + 10 * k) << "multiplier " << c.multiplier;
        EXPECT_EQ(s->damage, 20 + 2 * k);
        EXPECT_EQ(s->attackSpeed, 1 + 0.05f * k);
        EXPECT_EQ(s->moveSpeed, 2 + 0.1f * k);
        EXPECT_EQ(s->currentHP, s->hp);
    }
}

// The defaults make the multiplier 0, so the unit has exactly the row's base values.
TEST(UnitStats, UnitWithoutRecordIsTierZeroLevelOne) {
    BattleWorld w(OneKind());
    Stat* s = w.Deploy(1, {3, 3})->stat;
    EXPECT_EQ(s->tier, 0);
    EXPECT_EQ(s->level, 1);
    EXPECT_EQ(s->hp, 100);
}

TEST(UnitStats, CostRoundsHalfToEven) {
    struct Case {
        float rowCost;
        int cost;
    };
    // Only exact halves go to the even neighbour: 12.5 falls to 12 while 13.5 rises to 14. Other
    // costs go to the nearest whole number.
    const Case cases[] = {{12.5f, 12}, {13.5f, 14}, {12.4f, 12}, {12.6f, 13}, {0.5f, 0}};
    for (const Case& c : cases) {
        UnitStatRow row = kRow;
        row[0] = c.rowCost;
        BattleWorld w(OneKind(row));
        EXPECT_EQ(w.Deploy(1, {3, 3})->stat->cost, c.cost) << c.rowCost;
    }
}

TEST(UnitStats, NumberIsReadTenCharactersBeforeTheEnd) {
    // "(Clone)" is seven characters and the number three, so reading starts ten from the end. The
    // length of the name in front does not matter, as the second example shows.
    EXPECT_EQ(Stat::UnitNumberFromName("Unit012(Clone)"), 12);
    EXPECT_EQ(Stat::UnitNumberFromName("Knight007(Clone)"), 7);
    // Unit 12 is element 11 of the template list and key "12" of the tables.
    BattleWorld w(OneKind(kRow, 12));
    w.data().HeroDictionary["12"] = {1, 2, 0};
    Unit* u = w.Deploy(12, {3, 3});
    EXPECT_EQ(u->gameObject()->name, "Unit012(Clone)");
    EXPECT_EQ(u->stat->no, 12);
    EXPECT_EQ(u->stat->tier, 1);
    // Tier 1 at level 2 gives 10 + 2 - 1 = 11 growth steps.
    EXPECT_EQ(u->stat->hp, 100 + 10 * 11.0f);
}

TEST(UnitStats, EnemyLevelFollowsTheRoundedClock) {
    struct Case {
        float clock;
        int level;
    };
    // The clock is rounded to whole seconds first and then divided by 150, dropping the rest:
    // 149.4 becomes 149 and level 0, 149.5 becomes 150 and level 1.
    const Case cases[] = {{0, 0},      {149.4f, 0}, {149.5f, 1}, {150, 1},
                          {299.4f, 1}, {300, 2},    {450, 3},    {600, 4}};
    BattleWorld w(OneKind());
    w.Step();
    for (const Case& c : cases) {
        // Set before the spawn, because an enemy takes its level from the clock as it appears.
        w.battle().time = c.clock;
        Stat* s = w.SpawnEnemy(1, 0, {15, 15})->stat;
        EXPECT_FALSE(s->isFriendly);
        EXPECT_EQ(s->level, c.level) << "clock " << c.clock;
        // An enemy at level 0 has the multiplier -1, so it starts at 90, below the row's base.
        EXPECT_EQ(s->hp, 100 + 10 * float(c.level - 1)) << "clock " << c.clock;
    }
}

TEST(UnitStats, EnemyTierAddsTenGrowthSteps) {
    BattleWorld w(OneKind());
    w.Step();
    w.battle().time = 300;
    Stat* s = w.SpawnEnemy(1, 2, {15, 15})->stat;
    EXPECT_EQ(s->tier, 2);
    // At 300 seconds the level is 2, so tier 2 gives 20 + 2 - 1 = 21 steps and 310 hit points.
    EXPECT_EQ(s->hp, 100 + 10 * 21.0f);
    EXPECT_EQ(s->currentHP, s->hp);
    // Tier 0 at level 0 is one step below the row's base.
    w.battle().time = 10;
    Stat* weak = w.SpawnEnemy(1, 0, {15, -15})->stat;
    EXPECT_EQ(weak->hp, 100 - 10);
    EXPECT_EQ(weak->damage, 20 - 2);
}

TEST(UnitStats, EnemyWithoutRowGetsTheDefaults) {
    Kind k;
    k.hasRow = false;
    BattleSetup setup;
    setup.kinds = {k};
    BattleWorld w(setup);
    w.Step();
    // Tier 3 would add thirty growth steps if there were a row; without one the defaults below
    // stand as they are.
    Stat* s = w.SpawnEnemy(1, 3, {15, 15})->stat;
    EXPECT_EQ(s->hp, 50);
    EXPECT_EQ(s->currentHP, 50);
    EXPECT_EQ(s->damage, 10);
    EXPECT_EQ(s->attackRange, 5);
    EXPECT_EQ(s->attackSpeed, 1);
    EXPECT_EQ(s->moveSpeed, 1);
    EXPECT_EQ(s->cost, 10);
}

}  // namespace
}  // namespace pk::game::testing
