#include <functional>
#include <vector>

#include <box2d/box2d.h>

#include <string>

#include "engine/core/log.h"
#include "tests/physics/physics_fixture.h"

namespace pk::testing {
namespace {

// The ray runs 10 units to the right and takes all hits, so a circle in front cannot hide the one
// asked about.
bool Hits(Engine& engine, const GameObject* o, Vec2 origin) {
    for (const RaycastHit2D& h : Physics2D::RaycastAll(engine, origin, {1, 0}, 10))
        if (h.gameObject == o) return true;
    return false;
}

TEST_F(PhysicsTest, ColliderLeavesTheWorldWithItsComponentOrObject) {
    struct Case {
        const char* label;
        std::function<void(GameObject*)> hide;
        std::function<void(GameObject*)> show;  // null: for good
        // Taking away the collider alone leaves the rigid body in place, so those cases keep 2;
        // taking away or deactivating the object removes its body and leaves 1.
        int bodiesLeft;                         // after the frame, of the two made
    };
    auto collider = [](GameObject* o) { return o->GetComponent<CircleCollider2D>(); };
    const Case cases[] = {
        {"object destroyed", [&](GameObject* o) { engine.Destroy(o); }, nullptr, 1},
        {"object destroyed at once", [&](GameObject* o) { engine.DestroyImmediate(o); }, nullptr,
         1},
        {"collider destroyed", [&](GameObject* o) { engine.Destroy(collider(o)); }, nullptr, 2},
        {"collider disabled", [&](GameObject* o) { collider(o)->SetEnabled(false); },
         [&](GameObject* o) { collider(o)->SetEnabled(true); }, 2},
        {"object deactivated", [](GameObject* o) { o->SetActive(false); },
         [](GameObject* o) { o->SetActive(true); }, 1},
        {"parent deactivated", [](GameObject* o) { o->parent()->SetActive(false); },
         [](GameObject* o) { o->parent()->SetActive(true); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GameObject* parent = engine.CreateObject("parent");
        // The parent is there for the last case, which hides the object without touching it. The
        // other circle lies further along the same ray and must stay visible throughout.
        GameObject* o = Circle("o", {0, 0}, 0.5f, 0, true, parent);
        GameObject* other = Circle("other", {3, 0});
        ASSERT_EQ(BodyCount(), 2);
        ASSERT_TRUE(Hits(engine, o, {-2, 0}));

        c.hide(o);
        // Queries must miss the object right away, including after Destroy, where the removal
        // itself need not be over yet.
        EXPECT_FALSE(Hits(engine, o, {-2, 0})) << "in the same frame";
        EXPECT_FALSE(Hits(engine, o, {0, 0})) << "from inside";
        StepPhysics();
        EXPECT_FALSE(Hits(engine, o, {-2, 0})) << "after the frame";
        EXPECT_TRUE(Hits(engine, other, {-2, 0}));
        EXPECT_EQ(BodyCount(), c.bodiesLeft);
        if (c.show) {
            // Showing it again needs no step: both the hit and the second body are expected at
            // once.
            c.show(o);
            EXPECT_TRUE(Hits(engine, o, {-2, 0})) << "back at once";
            EXPECT_EQ(BodyCount(), 2);
        }
        engine.DestroyImmediate(parent);
        engine.DestroyImmediate(other);
        // The world must be empty again here, because the next case begins by counting exactly two
        // bodies.
        StepPhysics();
        EXPECT_EQ(BodyCount(), 0);
    }
}

TEST_F(PhysicsTest, DisabledColliderHasNoContacts) {
    GameObject* a = Circle("a", {0, 0});
    auto* rb = a->GetComponent<Rigidbody2D>();
    GameObject* wall = StaticCircle("wall", {1.2f, 0});
    wall->GetComponent<CircleCollider2D>()->SetEnabled(false);
    for (int i = 0; i < 10; ++i) {
        // Ten moves of 0.2 lead to x = 2, straight through the wall at 1.2. With its collider on,
        // the body would be held near 0.2.
        rb->MovePosition(rb->position() + Vec2{0.2f, 0});
        StepPhysics();
    }
    EXPECT_NEAR(a->position().x, 2, 1e-3f);
}

TEST_F(PhysicsTest, RemovingTheBodyLeavesAStaticCollider) {
    GameObject* o = Circle("o", {1.2f, 0});
    auto* rb = o->GetComponent<Rigidbody2D>();
    auto* collider = o->GetComponent<CircleCollider2D>();
    EXPECT_EQ(collider->attachedRigidbody(), rb);
    engine.Destroy(rb);
    StepPhysics();
    // The body component is gone after the step, so from here on the collider alone is asked. It
    // has to stay in the world without a body component to carry it.
    EXPECT_EQ(collider->attachedRigidbody(), nullptr);
    EXPECT_TRUE(collider->inWorld());
    EXPECT_TRUE(Hits(engine, o, {-2, 0}));

    // Static now: a walking body stops against it and it stays put.
    GameObject* a = Circle("a", {0, 0});
    auto* walker = a->GetComponent<Rigidbody2D>();
    for (int i = 0; i < 10; ++i) {
        // Unblocked, ten moves of 0.1 would reach x = 1; contact with the circle at 1.2 stops the
        // walker at about 0.2.
        walker->MovePosition(walker->position() + Vec2{0.1f, 0});
        StepPhysics();
    }
    EXPECT_NEAR(a->position().x, 0.2f, 0.02f);
    EXPECT_EQ(o->position(), Vec2(1.2f, 0));
}

TEST_F(PhysicsTest, BodyAddedAfterItsColliderTakesItOver) {
    GameObject* o = StaticCircle("o", {0, 0});
    auto* collider = o->GetComponent<CircleCollider2D>();
    ASSERT_EQ(BodyCount(), 1);
    auto* rb = o->AddComponent<Rigidbody2D>();
    EXPECT_EQ(collider->attachedRigidbody(), rb);
    // Still one: the collider moves over to the new component's body, and the static one it had
    // must not stay behind.
    EXPECT_EQ(BodyCount(), 1);
    EXPECT_GT(rb->mass(), 0);
    rb->MovePosition({0.5f, 0});
    StepPhysics();
    EXPECT_NEAR(o->position().x, 0.5f, 1e-4f);
    EXPECT_TRUE(Hits(engine, o, {0.5f, 0}));

    // Disabling the component gives the collider a static place again and enabling it takes the
    // collider back. The count stays at 1 both ways, so no body is lost or left over.
    rb->SetEnabled(false);
    EXPECT_EQ(collider->attachedRigidbody(), nullptr);
    EXPECT_TRUE(collider->inWorld());
    EXPECT_EQ(BodyCount(), 1);
    rb->SetEnabled(true);
    EXPECT_EQ(collider->attachedRigidbody(), rb);
    EXPECT_EQ(BodyCount(), 1);
}

TEST_F(PhysicsTest, TemplateSettingsApplyWhenTheCopyIsBorn) {
    // The frozen and rotation settings are made before the collider is added, and must still be in
    // force on the body of the instantiated object.
    Template unit{"unit", [](Engine& e) {
                      GameObject* o = e.CreateObject("unit");
                      o->layer = 11;
                      auto* rb = o->AddComponent<Rigidbody2D>();
                      rb->SetFrozen(true);
                      rb->SetFreezeRotation(true);
                      o->AddComponent<CircleCollider2D>()->radius = 0.3f;
                      return o;
                  }};
    GameObject* o = engine.Instantiate(unit, Vec2{4, 0}, 0);
    auto* rb = o->GetComponent<Rigidbody2D>();
    ASSERT_TRUE(rb->hasBody());
    EXPECT_TRUE(rb->frozen());
    EXPECT_TRUE(rb->freezeRotation());
    EXPECT_EQ(rb->position(), Vec2(4, 0));
    // The ray looks at layer 11 alone, so a hit also shows that the layer reached the shape.
    RaycastHit2D hit = Physics2D::Raycast(engine, {0, 0}, {1, 0}, 10, Physics2D::LayerBit(11));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.gameObject, o);
    // The centre is 4 away and the radius is 0.3, so the ray meets the edge at 3.7.
    EXPECT_NEAR(hit.distance, 3.7f, 1e-4f);
}

TEST_F(PhysicsTest, MassFollowsRadiusAndDensity) {
    GameObject* o = Circle("o", {0, 0}, 1.0f);
    auto* rb = o->GetComponent<Rigidbody2D>();
    auto* collider = o->GetComponent<CircleCollider2D>();
    // Area times density: pi * 1 * 1, with the density left as it was made.
    EXPECT_NEAR(rb->mass(), kPi, 1e-4f);
    // These are plain fields, so the new values are picked up by the next step. The mass becomes 2
    // * pi * 0.25, which is pi / 2.
    collider->density = 2;
    collider->radius = 0.5f;
    StepPhysics();
    EXPECT_NEAR(rb->mass(), kPi / 2, 1e-4f);
}

// Each change of a shape's inputs, one after another, reaches the world at the next step,
// also after steps in which nothing changed.
TEST_F(PhysicsTest, ShapeFollowsEveryChangeOfRadiusScaleDensityAndOffsetInTurn) {
    GameObject* parent = engine.CreateObject("parent");
    GameObject* o = Circle("o", {0, 0}, 0.5f, 0, true, parent);
    auto* rb = o->GetComponent<Rigidbody2D>();
    rb->SetLinearDamping(1e6f);  // stays where it is
    auto* collider = o->GetComponent<CircleCollider2D>();
    struct Change {
        const char* label;
        std::function<void()> apply;
        float reach;  // how far the circle reaches towards -x
        float mass;
    } const changes[] = {
        {"as made", [] {}, 0.5f, kPi / 4},
        {"radius", [&] { collider->radius = 1; }, 1, kPi},
        {"nothing", [] {}, 1, kPi},
        {"parent's scale",
         [&] {
             parent->localScale = {2, 2};
         },
         2, 4 * kPi},
        {"own scale",
         [&] {
             o->localScale = {0.5f, -0.5f};
         },
         1, kPi},
        {"density", [&] { collider->density = 3; }, 1, 3 * kPi},
        {"offset",
         [&] {
             collider->offset = {-1, 0};
         },
         2, 3 * kPi},
        {"offset back", [&] { collider->offset = {}; }, 1, 3 * kPi},
        {"radius back", [&] { collider->radius = 0.5f; }, 0.5f, 0.75f * kPi},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.label);
        c.apply();
        StepPhysics(2);
        EXPECT_NEAR(Physics2D::Raycast(engine, {-10, 0}, {1, 0}, 20).distance, 10 - c.reach, 1e-3f);
        EXPECT_NEAR(rb->mass(), c.mass, 1e-3f);
    }
}

// Makes a body in every physics step, at the same place as the last ones so they are in
// contact, and destroys the one made two steps before.
class Spawner : public Component {
  public:
    std::vector<GameObject*> made;
    // Once false it stays false, so a single step in which a new object had no body is enough to
    // fail the test.
    bool allHadBodies = true;

  protected:
    void FixedUpdate() override {
        GameObject* o = engine().CreateObject("spawned");
        auto* rb = o->AddComponent<Rigidbody2D>();
        o->AddComponent<CircleCollider2D>();
        // The body has to exist as soon as the components are added, even in the middle of the
        // step's hooks.
        allHadBodies = allHadBodies && rb->hasBody();
        made.push_back(o);
        if (made.size() > 2) {
            // Destroyed at once and not at the end of the frame, while it may still be touching
            // its neighbours.
            engine().DestroyImmediate(made.front());
            made.erase(made.begin());
        }
    }
};

TEST_F(PhysicsTest, PhysicsStepHooksCanMakeAndDestroyBodies) {
    Circle("crowd", {0.2f, 0});
    Circle("crowd", {-0.2f, 0});
    auto* spawner = engine.CreateObject("spawner")->AddComponent<Spawner>();
    StepPhysics(30);
    EXPECT_TRUE(spawner->allHadBodies);
    EXPECT_EQ(PhysicsWorld::Existing(engine)->stepCount(), 30);
    // The two crowd circles and the last two spawned ones.
    EXPECT_EQ(BodyCount(), 2 + 2);
    // The crowd was pushed apart by the newcomers, not left overlapping.
    EXPECT_GT(Distance(engine.Find("crowd")->position(), {0, 0}), 0.3f);
}

TEST_F(PhysicsTest, SceneChangeTakesTheOldScenesBodies) {
    auto builder = [this](int count) {
        // The count is captured by value because the scene is built later, when the builder call
        // that received it is over.
        return [this, count](Engine&) {
            for (int i = 0; i < count; ++i)
                Circle("c", {3.0f * i, 0});
        };
    };
    engine.scenes.Register("three", builder(3));
    engine.scenes.Register("one", builder(1));
    ASSERT_TRUE(engine.scenes.LoadScene("three"));
    EXPECT_EQ(BodyCount(), 3);
    // Placed at y = 10, away from the row of scene circles, so that it neither touches them nor
    // blocks their rays.
    GameObject* kept = Circle("kept", {0, 10});
    engine.DontDestroyOnLoad(kept);
    ASSERT_TRUE(engine.scenes.LoadScene("one"));
    StepPhysics();
    // The three old circles are gone; what remains is the kept one and the single circle of the
    // new scene.
    EXPECT_EQ(BodyCount(), 2);
    EXPECT_TRUE(Hits(engine, kept, {-2, 10}));
}

TEST(PhysicsWorldTest, EachEngineGetsItsOwnWorld) {
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        Engine engine;
        // No world exists until a component needs one. Later rounds may place their engine at the
        // same address and must still not find the world of an earlier one.
        EXPECT_EQ(PhysicsWorld::Existing(engine), nullptr);
        for (int i = 0; i < 2; ++i) {
            GameObject* o = engine.CreateObject("o");
            o->SetPosition({2.0f * i, 0});
            o->AddComponent<Rigidbody2D>();
            o->AddComponent<CircleCollider2D>();
        }
        auto world = PhysicsWorld::Existing(engine);
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->bodyCount(), 2);
        engine.Step(0.02f);
        EXPECT_EQ(world->stepCount(), 1);
        // Engine goes with live bodies: they must be released without touching it.
    }
}

TEST_F(PhysicsTest, BodiesMadeOrDestroyedInsideTheStepAreRefusedWithAnError) {
    // A contact callback runs inside Box2D's step, where its bodies cannot change.
    struct Meddler : b2ContactListener {
        PhysicsWorld* world = nullptr;
        b2Body* victim = nullptr;
        // Starts as true, so it can turn false only if the callback really ran and was refused a
        // body.
        bool made = true;
        void BeginContact(b2Contact*) override {
            // The victim is cleared after the first contact, so further contacts do nothing and
            // exactly two errors are expected, one for making and one for destroying.
            if (!victim) return;
            b2BodyDef def;
            made = world->CreateBody(def) != nullptr;
            world->DestroyBody(victim);
            victim = nullptr;
        }
    } meddler;
    Circle("a", {0, 0});
    Circle("b", {0.6f, 0});
    // This step lets the contact between a and b begin before the listener is set, which leaves
    // the watched step to the new pair.
    StepPhysics();
    auto world = PhysicsWorld::Existing(engine);
    ASSERT_TRUE(world);
    b2BodyDef def;
    def.position = {8, 8};
    meddler.world = world.get();
    // Made straight in the world with no object or shape, far from the circles, so nothing else
    // depends on it or touches it.
    meddler.victim = world->CreateBody(def);
    world->box2d().SetContactListener(&meddler);
    std::vector<std::string> errors;
    auto previous = log::SetCapture([&](log::Level level, std::string_view line) {
        if (level == log::Level::Error) errors.emplace_back(line);
    });
    // The count includes the victim: a, b and it make 3.
    int before = BodyCount();
    GameObject* far = Circle("c", {-8, 0});
    // The centres are 0.6 apart and the circles 1 across, so they overlap and their contact begins
    // in the next step.
    GameObject* far2 = Circle("d", {-8.6f, 0});
    (void)far, (void)far2;
    StepPhysics();
    // The capture and the listener both use locals of this test, so they are taken off before an
    // assertion can end it early.
    log::SetCapture(previous);
    world->box2d().SetContactListener(nullptr);
    EXPECT_FALSE(meddler.made);
    // Two circles came and the victim went, 3 + 2 - 1 = 4: the refused destruction is put off
    // until after the step, not forgotten.
    EXPECT_EQ(BodyCount(), before + 2 - 1) << "the victim went once the step was over";
    ASSERT_EQ(errors.size(), 2u);
    // The callback tries to make a body before it destroys one, so the first error belongs to the
    // making.
    EXPECT_NE(errors[0].find("inside the physics step"), std::string::npos) << errors[0];
}

// Many bodies leaving in any order: those left still follow their objects and meet rays, and
// those gone are never met again.
TEST_F(PhysicsTest, ManyLeavingInAnyOrderLeaveTheRestWorking) {
    std::vector<GameObject*> circles;
    for (int i = 0; i < 300; ++i)
        circles.push_back(Circle("c" + std::to_string(i), {float(i) * 2, 0}, 0.5f, 0, i % 3 != 0));
    StepPhysics();
    std::vector<bool> gone(circles.size(), false);
    for (int round = 0; round < 4; ++round) {
        for (size_t i = 0; i < circles.size(); ++i) {
            if (gone[i] || (i * 7 + size_t(round) * 3) % 5 >= 2) continue;
            gone[i] = true;
            if (i % 2)
                engine.Destroy(circles[i]);
            else
                circles[i]->GetComponent<CircleCollider2D>()->SetEnabled(false);
        }
        StepPhysics();
        for (size_t i = 0; i < circles.size(); ++i) {
            if (gone[i]) continue;
            circles[i]->SetPosition({float(i) * 2, float(round + 1) * 5});
        }
        StepPhysics();
        for (size_t i = 0; i < circles.size(); ++i) {
            Vec2 at{float(i) * 2, float(round + 1) * 5};
            std::vector<std::string> met = RayNames(at + Vec2{0, -1}, {0, 1}, 2);
            std::vector<std::string> expected;
            if (!gone[i]) expected.push_back(circles[i]->name);
            ASSERT_EQ(met, expected) << "round " << round << ", circle " << i;
        }
    }
}

}  // namespace
}  // namespace pk::testing
