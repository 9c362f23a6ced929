// Projectiles and their pool.
#include "tests/battle/battle_fixture.h"

namespace pk::game::testing {
namespace {

// These cases fire shots from the projectile pool at units and step until they land. GetObject
// takes a start point, a target, the damage and a picture index; it takes an idle projectile from
// the queue, or makes one if the queue is empty, and activates it under the container. On arrival
// the shot deals its damage, turns inactive and goes back to the queue under the pool's object, so
// an inactive shot is the sign of arrival that the cases wait for. The setup's enemies have 1000
// hit points and neither hit nor walk, which leaves changes of place to the test itself.
BattleSetup Range() {
    BattleSetup s;
    Kind dummy;
    dummy.number = 1;
    dummy.row = {10, 4, 1000, 0, 0, 0, 0, 0, 0, 0};  // neither hits nor walks
    s.kinds = {dummy};
    s.projectileSpeed = 10;
    return s;
}

// Each flag adds 0 or 1, so the sum is the number of pictures showing: one for a type that has a
// picture, none for a type past the end.
int ActiveVariants(Projectile* p) {
    int n = 0;
    for (auto& v : p->vfx)
        n += v->activeSelf();
    return n;
}

TEST(Projectiles, HomesInAndDamagesOnArrival) {
    BattleWorld w(Range());
    w.Step();
    Unit* e = w.SpawnEnemy(1, 0, {8, 0});
    Projectile* p = ProjectilePool::GetObject({0, 0}, e, 25, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ActiveVariants(p), 1);
    EXPECT_TRUE(p->vfx[1]->activeSelf());
    EXPECT_EQ(p->gameObject()->parent(), ProjectilePool::container.get());
    e->gameObject()->SetPosition({8, 4});  // it follows a moving target
    // The way to (8, 4) is about 9 units, under a second at speed 10, so three seconds only run
    // out if the shot never lands.
    ASSERT_TRUE(w.StepUntil([&] { return !p->gameObject()->activeSelf(); }, 3));
    EXPECT_EQ(e->stat->currentHP, 1000 - 25);
    // Going back to the pool leaves the shot where it landed, so its place can still be read here.
    EXPECT_LT(Distance(p->gameObject()->position(), {8, 4}), 0.45f);
    EXPECT_EQ(p->gameObject()->parent(), w.pool().gameObject());
    EXPECT_EQ(w.pool().poolingObjectQueue.size(), 30u);
}

TEST(Projectiles, TargetThatDiesInFlightTakesNoDamageAndTheShotLandsWhereItWas) {
    BattleWorld w(Range());
    w.Step();
    Unit* e = w.SpawnEnemy(1, 0, {8, 0});
    Projectile* p = ProjectilePool::GetObject({0, 0}, e, 25, 0);
    // Five frames at speed 10 cover one of the eight units, so the shot is still well on its way
    // when the target dies.
    w.Step(5);
    e->SetState(UnitState::death);  // dying, hit points untouched
    float hp = e->stat->currentHP;
    // Moved to the opposite side of the start, so a shot that still followed would end nowhere
    // near (8, 0).
    e->gameObject()->SetPosition({-8, 0});  // no longer followed
    ASSERT_TRUE(w.StepUntil([&] { return !p->gameObject()->activeSelf(); }, 3));
    EXPECT_EQ(e->stat->currentHP, hp);
    EXPECT_LT(Distance(p->gameObject()->position(), {8, 0}), 0.45f);
}

TEST(Projectiles, ThirtyFirstShotGrowsThePool) {
    BattleWorld w(Range());
    w.Step();
    Unit* e = w.SpawnEnemy(1, 0, {15, 0});
    EXPECT_EQ(w.pool().poolingObjectQueue.size(), 30u);
    std::vector<Projectile*> shots;
    // No frame runs between these shots, so none can return early: thirty empty the queue and the
    // last one has to be newly made.
    for (int i = 0; i < 31; ++i)
        shots.push_back(ProjectilePool::GetObject({-3, 2}, e, 1, 0));
    EXPECT_TRUE(w.pool().poolingObjectQueue.empty());
    EXPECT_EQ(shots[30]->gameObject()->position(), Vec2(-3, 2));
    EXPECT_TRUE(shots[30]->gameObject()->activeSelf());
    for (int i = 0; i < 30; ++i)
        EXPECT_NE(shots[30], shots[i]);
    // The added projectile joins the queue as well, so the pool stays at 31 and does not shrink
    // back to 30.
    ASSERT_TRUE(w.StepUntil([&] { return w.pool().poolingObjectQueue.size() == 31; }, 5));
    EXPECT_EQ(e->stat->currentHP, 1000 - 31);
}

TEST(Projectiles, AnIdleProjectileDestroyedInThePoolIsPassedOver) {
    for (bool stepped : {false, true}) {
        SCOPED_TRACE(stepped ? "destroyed" : "on its way out");
        BattleWorld w(Range());
        w.Step();
        Unit* e = w.SpawnEnemy(1, 0, {15, 0});
        // In the first pass the object is only marked for destruction when the shot is asked for;
        // in the second a frame has passed and it is gone. Both have to be skipped.
        w.engine().Destroy(w.pool().poolingObjectQueue.front()->gameObject());
        GameObject* second = w.pool().poolingObjectQueue[1]->gameObject();
        if (stepped) w.Step();  // now gone, and the queue still holds its place
        Projectile* shot = ProjectilePool::GetObject({-3, 2}, e, 1, 0);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->gameObject(), second);
        // Two entries left the queue, the destroyed one and the one handed out: 30 - 2 = 28.
        EXPECT_EQ(w.pool().poolingObjectQueue.size(), 28u);
    }
}

TEST(Projectiles, LethalShotAtTheBaseEndsTheBattleAndKeepsItsHitPoints) {
    BattleWorld w(Range());
    w.Step();
    ProjectilePool::GetObject({5, 0}, w.base(), 10000, 0);
    ASSERT_TRUE(w.StepUntil([&] { return !w.battle().gameState; }, 3));
    // The lethal hit ends the battle instead of being subtracted, so the base still has its full
    // 500.
    EXPECT_EQ(w.base()->stat->currentHP, 500);
    EXPECT_LT(w.battle().time, 600);
    EXPECT_TRUE(w.resultPanel()->activeSelf());
}

TEST(Projectiles, TypeBeyondTheVariantsShowsNothingButStillHits) {
    BattleWorld w(Range());
    w.Step();
    Unit* e = w.SpawnEnemy(1, 0, {3, 0});
    Projectile* p = ProjectilePool::GetObject({0, 0}, e, 7, 2);  // two variants: 0 and 1
    EXPECT_EQ(ActiveVariants(p), 0);
    ASSERT_TRUE(w.StepUntil([&] { return !p->gameObject()->activeSelf(); }, 3));
    EXPECT_EQ(e->stat->currentHP, 1000 - 7);
}

TEST(Projectiles, StandStillWhileTheBattleIsPaused) {
    BattleWorld w(Range());
    w.Step();
    Unit* e = w.SpawnEnemy(1, 0, {8, 0});
    Projectile* p = ProjectilePool::GetObject({0, 0}, e, 7, 0);
    w.battle().SetPause(false);
    w.Step(20);
    // Twenty running frames would have moved it 4 units; an exact match shows that a paused frame
    // moves it not at all.
    EXPECT_EQ(p->gameObject()->position(), Vec2(0, 0));
    w.battle().SetPause(true);
    w.Step(2);
    EXPECT_GT(p->gameObject()->position().x, 0);
}

TEST(Projectiles, TurnsTowardsItsFlightAtMostFiveHundredDegreesASecond) {
    BattleWorld w(Range());
    w.Step();
    Unit* e = w.SpawnEnemy(1, 0, {0, 10});
    Projectile* p = ProjectilePool::GetObject({0, 0}, e, 1, 0);
    // Sets a known start, so the turn is measured from 0 whatever rotation the shot was given when
    // fired.
    p->gameObject()->SetRotation(0);
    // Flying up (90°) with axis 180 the picture wants 90 + 180 - 90 = 180°.
    w.Step(1, 0.1f);
    // 500° a second for 0.1 seconds is 50°. The goal is half a turn away, so either direction is
    // right and the sign is dropped.
    EXPECT_NEAR(std::fabs(p->gameObject()->rotation()), 50, 0.01f);
    w.Step(3, 0.1f);
    // Three more frames could turn it by 150°, to 200°, but it stops at the goal. The remainder
    // folds the angle into -180 to 180, so 180, -180 and 540 all read as 180.
    EXPECT_NEAR(std::fabs(std::remainder(p->gameObject()->rotation(), 360.0f)), 180, 0.01f);
}

}  // namespace
}  // namespace pk::game::testing
