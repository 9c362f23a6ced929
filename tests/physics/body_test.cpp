#include <box2d/box2d.h>

#include <cmath>

#include "tests/physics/physics_fixture.h"

namespace pk::testing {
namespace {

// Walks its body at a constant velocity in the physics step, the way units do.
class Walker : public Component {
  public:
    Vec2 velocity;

  protected:
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody2D>();
        // The target starts from where the body really is, not from a running sum, so a blocked
        // walker does not store up distance. At 5 units a second a step asks for 0.1.
        rb->MovePosition(rb->position() + velocity * engine().time.deltaTime);
    }
};

void ExpectAt(const GameObject* o, Vec2 p, float tolerance = 1e-4f) {
    EXPECT_NEAR(o->position().x, p.x, tolerance) << o->name;
    EXPECT_NEAR(o->position().y, p.y, tolerance) << o->name;
}

TEST_F(PhysicsTest, MovePositionMovesAFreeBodyExactlyThereInOneStepAndNoFurther) {
    struct Case {
        Vec2 delta;
        float damping;
    };
    // The damping runs from none to strong because it must not shorten a requested move.
    const Case cases[] = {
        {{0.1f, 0}, 5},  {{0, -0.05f}, 5},  {{0.3f, 0.4f}, 5},
        {{-1.5f, 0}, 5}, {{0.2f, 0.1f}, 0}, {{0.2f, 0.1f}, 40},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "delta " << c.delta.x << "," << c.delta.y << " damping " << c.damping);
        // The cases start at x = 0, 10, 20 and so on, and no move is longer than 1.5.
        Vec2 start{10.0f * i++, 0};  // far apart: no contacts
        GameObject* o = Circle("o", start);
        auto* rb = o->GetComponent<Rigidbody2D>();
        rb->SetLinearDamping(c.damping);
        rb->MovePosition(start + c.delta);
        // MovePosition just notes the target; the body gets there when the step runs, and the note
        // is then used up.
        EXPECT_TRUE(rb->hasPendingMove());
        StepPhysics();
        ExpectAt(o, start + c.delta);
        // No speed may be left from the move. With zero damping nothing would slow the body, so
        // the three further steps would show it coasting.
        EXPECT_EQ(rb->velocity(), Vec2(0, 0));
        EXPECT_FALSE(rb->hasPendingMove());
        StepPhysics(3);
        ExpectAt(o, start + c.delta);
    }
}

TEST_F(PhysicsTest, LastMovePositionBeforeAStepWins) {
    GameObject* o = Circle("o", {0, 0});
    auto* rb = o->GetComponent<Rigidbody2D>();
    rb->MovePosition({0.5f, 0});
    rb->MovePosition({0, 0.25f});
    StepPhysics();
    // The second target replaces the first: x stays 0 and does not become 0.5.
    ExpectAt(o, {0, 0.25f});
}

TEST_F(PhysicsTest, AWalkingBodyStopsAgainstAFrozenOne) {
    GameObject* a = Circle("a", {0, 0});
    a->AddComponent<Walker>()->velocity = {5, 0};
    // Circles here are 1 across, so the walker should be stopped at x = 1.2 - 1 = 0.2.
    GameObject* b = Circle("b", {1.2f, 0});
    b->GetComponent<Rigidbody2D>()->SetFrozen(true);
    StepPhysics(20);  // unblocked it would reach x = 2
    // Touching (centres one diameter apart), within Box2D's contact slop.
    EXPECT_NEAR(a->position().x, 0.2f, 0.02f);
    EXPECT_NEAR(a->position().y, 0, 1e-4f);
    EXPECT_EQ(b->position(), Vec2(1.2f, 0));
}

TEST_F(PhysicsTest, FrozenBodyCannotBePushedAndCanOnceReleased) {
    struct Case {
        const char* label;
        bool frozen;
        bool pushed;
    };
    const Case cases[] = {{"frozen", true, false}, {"dynamic", false, true}};
    // Each case gets its own row, 10 apart, since the circles of the first one stay in the world.
    float y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GameObject* a = Circle("a", {0, y});
        a->AddComponent<Walker>()->velocity = {3, 0};
        GameObject* b = Circle("b", {1.1f, y});
        auto* rb = b->GetComponent<Rigidbody2D>();
        rb->SetFrozen(c.frozen);
        if (c.frozen) rb->MovePosition({5, y});  // ignored: frozen means frozen
        StepPhysics(30);
        if (c.pushed) {
            // The walker covers the gap of 0.1 and could go 3 * 0.6 = 1.8 in 30 steps, so a push
            // of more than 0.5 leaves plenty of room.
            EXPECT_GT(b->position().x, 1.1f + 0.5f);
        } else {
            // Compared exactly: a frozen body may not drift even by a rounding error while it is
            // pressed against.
            EXPECT_EQ(b->position(), Vec2(1.1f, y));
            EXPECT_EQ(b->rotation(), 0);
            EXPECT_NEAR(a->position().x, 0.1f, 0.02f);
        }
        y += 10;
    }
}

TEST_F(PhysicsTest, ReleasedBodyIsPushedAgain) {
    GameObject* a = Circle("a", {0, 0});
    a->AddComponent<Walker>()->velocity = {3, 0};
    GameObject* b = Circle("b", {1.1f, 0});
    auto* rb = b->GetComponent<Rigidbody2D>();
    rb->SetFrozen(true);
    StepPhysics(30);
    EXPECT_EQ(b->position(), Vec2(1.1f, 0));
    EXPECT_TRUE(rb->frozen());
    EXPECT_EQ(rb->mass(), 0);

    // The walker is still pressing at about x = 0.1, so the push begins again without anything
    // else being set. The mass, zero while frozen, has to return as well.
    rb->SetFrozen(false);
    EXPECT_GT(rb->mass(), 0);
    StepPhysics(30);
    EXPECT_GT(b->position().x, 1.1f + 0.5f);
    // Still in contact, so a keeps b ahead of it by about one diameter.
    EXPECT_NEAR(b->position().x - a->position().x, 1, 0.1f);
}

TEST_F(PhysicsTest, FreezingWhileBeingPushedHoldsTheBodyWhereItIs) {
    GameObject* a = Circle("a", {0, 0});
    a->AddComponent<Walker>()->velocity = {3, 0};
    GameObject* b = Circle("b", {1.05f, 0});
    StepPhysics(10);
    // After ten steps the walker has closed the gap of 0.05 and b is already moving. Freezing has
    // to stop that motion too, so b must stay exactly here.
    Vec2 held = b->position();
    EXPECT_GT(held.x, 1.05f);
    b->GetComponent<Rigidbody2D>()->SetFrozen(true);
    StepPhysics(20);
    EXPECT_EQ(b->position(), held);
}

TEST_F(PhysicsTest, PushedBodyComesToRestUnlessDampingIsOff) {
    struct Case {
        float damping;
        bool rests;
    };
    for (Case c : {Case{5, true}, Case{0, false}}) {
        SCOPED_TRACE(::testing::Message() << "damping " << c.damping);
        // The damped case runs at y = 100 and the undamped one at y = 0, out of each other's way.
        GameObject* o = Circle("o", {0, 20 * c.damping});
        auto* rb = o->GetComponent<Rigidbody2D>();
        rb->SetLinearDamping(c.damping);
        rb->SetVelocity({5, 0});
        StepPhysics(100);  // two seconds
        if (c.rests) {
            EXPECT_LT(rb->velocity().Length(), 0.01f);
            EXPECT_LT(o->position().x, 1.5f);  // 5 / damping, and a little less
            Vec2 p = o->position();
            // A body that still crept along would pass the speed limit above but fail this exact
            // comparison.
            StepPhysics(10);
            EXPECT_EQ(o->position(), p);
        } else {
            EXPECT_NEAR(rb->velocity().x, 5, 1e-4f);
            // Nothing slows it: 5 units a second for two seconds is 10.
            EXPECT_NEAR(o->position().x, 10, 1e-3f);
        }
    }
}

TEST_F(PhysicsTest, BodyFollowsItsObjectAndWritesBackAfterTheStep) {
    struct Case {
        const char* label;
        bool dynamic;
    };
    for (Case c : {Case{"dynamic", true}, Case{"static", false}}) {
        SCOPED_TRACE(c.label);
        GameObject* o = Circle(c.label, {0, 0}, 0.5f, 0, c.dynamic);
        // The object is moved directly, not through its body; the step has to carry the body along
        // instead of writing the old place back.
        o->SetPosition({30, 40});
        StepPhysics();
        ExpectAt(o, {30, 40});
        // The ray starts at the circle's centre, so a hit from inside counts. The cast after it
        // makes sure no shape stayed behind at the origin.
        RaycastHit2D hit = Physics2D::Raycast(engine, {30, 40}, {1, 0}, 1);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.gameObject, o);
        EXPECT_FALSE(Physics2D::Raycast(engine, {0, 0}, {0, 1}, 0.1f));
        engine.DestroyImmediate(o);
    }
}

TEST_F(PhysicsTest, VelocityMovesTheObject) {
    GameObject* o = Circle("o", {1, 1});
    auto* rb = o->GetComponent<Rigidbody2D>();
    rb->SetLinearDamping(0);
    rb->SetVelocity({2, -1});
    StepPhysics(5);
    // Five steps are 0.1 seconds, so the object goes from (1, 1) by (0.2, -0.1).
    ExpectAt(o, {1.2f, 0.9f});
    EXPECT_EQ(rb->position(), o->position());
}

TEST_F(PhysicsTest, ChildBodyFollowsItsParentInWorldSpace) {
    GameObject* parent = engine.CreateObject("parent");
    parent->SetPosition({5, 0});
    GameObject* child = engine.CreateObject("child", parent);
    child->localPosition = {1, 0};
    auto* rb = child->AddComponent<Rigidbody2D>();
    child->AddComponent<CircleCollider2D>();
    // Parent (5, 0) plus local (1, 0) gives (6, 0), and this holds before any step has run.
    EXPECT_EQ(rb->position(), Vec2(6, 0));
    parent->SetPosition({0, 2});
    StepPhysics();
    EXPECT_NEAR(rb->position().x, 1, 1e-5f);
    EXPECT_NEAR(rb->position().y, 2, 1e-5f);
    // The parent's move takes the child to (1, 2) in the world, and writing the body back must not
    // disturb its local place.
    EXPECT_NEAR(child->localPosition.x, 1, 1e-5f);
    EXPECT_NEAR(child->localPosition.y, 0, 1e-5f);
    // Targets are in world space: (1, 3) less the parent's (0, 2) leaves a local position of (1,
    // 1).
    rb->MovePosition({1, 3});
    StepPhysics();
    EXPECT_NEAR(child->localPosition.x, 1, 1e-4f);
    EXPECT_NEAR(child->localPosition.y, 1, 1e-4f);
}

TEST_F(PhysicsTest, FreezeRotationKeepsTheObjectUnturned) {
    for (bool freeze : {false, true}) {
        SCOPED_TRACE(freeze ? "frozen rotation" : "free rotation");
        GameObject* o = Circle("o", {0, freeze ? 10.0f : 0.0f});
        auto* rb = o->GetComponent<Rigidbody2D>();
        rb->SetFreezeRotation(freeze);
        rb->SetAngularDamping(0);
        rb->SetAngularVelocity(90);
        StepPhysics(10);
        // 90 degrees a second over ten steps, or 0.2 seconds, makes 18 degrees with angular
        // damping off.
        EXPECT_NEAR(o->rotation(), freeze ? 0 : 18, 1e-3f);
        EXPECT_EQ(rb->freezeRotation(), freeze);
    }
}

// A turn of the object by whole turns leaves the body alone; any other turn moves it there.
TEST_F(PhysicsTest, BodyFollowsItsObjectsTurnUnlessByWholeTurns) {
    struct Case {
        float start, turn;  // degrees
        bool follows;
    } const cases[] = {
        {0, 360, false}, {0, -720, false}, {30, 3600, false}, {0, 180, true},
        {0, -180, true}, {0, 540, true},   {0, 0.5f, true},   {0, 359.5f, true},
        {10, 170, true}, {-90, 90, true},  {0, 1e-4f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " turned by " << c.turn);
        GameObject* o = Circle("o", {0, 0});
        o->SetRotation(c.start);
        auto* rb = o->GetComponent<Rigidbody2D>();
        Physics2D::SyncTransforms(engine);
        ASSERT_NEAR(rb->rotation(), c.start, 1e-3f);
        o->SetRotation(c.start + c.turn);
        Physics2D::SyncTransforms(engine);
        EXPECT_NEAR(rb->rotation(), c.follows ? c.start + c.turn : c.start, 1e-3f);
        engine.DestroyImmediate(o);
    }
}

TEST_F(PhysicsTest, WalkingBodyPushesADynamicOneAside) {
    GameObject* a = Circle("a", {0, 0});
    a->AddComponent<Walker>()->velocity = {0, 2};
    GameObject* b = Circle("b", {0.3f, 1.5f});  // off-centre, so it is shoved sideways
    StepPhysics(50);
    // Contact comes near y = 0.55, where the centres are one diameter apart. Getting past 1.5
    // means the walker went on by shoving b aside; the 0.98 below allows for Box2D's contact slop.
    EXPECT_GT(a->position().y, 1.5f);
    EXPECT_GT(b->position().x, 0.6f);
    EXPECT_GE(Distance(a->position(), b->position()), 0.98f);
}

// Box2D's own profile of a step is never read; the step must not spend clock reads on it.
TEST_F(PhysicsTest, AStepReadsNoProfilingClock) {
    for (int i = 0; i < 40; ++i) {
        GameObject* o = Circle("c" + std::to_string(i), {float(i % 8) * 0.9f, float(i / 8) * 0.9f});
        o->AddComponent<Walker>()->velocity = {i % 2 ? 1.0f : -1.0f, 0.5f};
    }
    StepPhysics(30);
    const b2Profile& p = PhysicsWorld::Existing(engine)->box2d().GetProfile();
    ASSERT_GT(PhysicsWorld::Existing(engine)->box2d().GetContactCount(), 0);
    for (float figure : {p.step, p.collide, p.solve, p.solveInit, p.solveVelocity, p.solvePosition,
                         p.broadphase, p.solveTOI})
        EXPECT_EQ(figure, 0.0f);
}

}  // namespace
}  // namespace pk::testing
