#include <box2d/box2d.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/physics/physics_fixture.h"

namespace pk::testing {
namespace {

// Layer numbers, not masks: the casts take bit masks, and LayerBit turns a number into its bit.
// The two must differ and stay within 0 to 31 for the tests to tell them apart.
constexpr int kFriendly = 11;
constexpr int kEnemy = 9;
constexpr uint32_t kFriendlyMask = Physics2D::LayerBit(kFriendly);
constexpr uint32_t kEnemyMask = Physics2D::LayerBit(kEnemy);

// A friendly unit at the origin with, along +x, a friend, an enemy and a static friendly
// post. Made farthest first, so the order of hits cannot come from the order of creation.
class RaycastTest : public PhysicsTest {
  protected:
    // Near edges along +x are centre minus radius: friend 0.5, enemy 1.5, post 2.5. These are the
    // distances the tests expect, so moving or resizing a circle here changes them all. The unit's
    // radius of 0.4 keeps it clear of the friend, leaving a gap for a ray to end in.
    void SetUp() override {
        StaticCircle("post", {3, 0}, 0.5f, kFriendly);
        Circle("enemy", {2, 0}, 0.5f, kEnemy);
        Circle("friend", {1, 0}, 0.5f, kFriendly);
        self = Circle("self", {0, 0}, 0.4f, kFriendly);
    }
    GameObject* self = nullptr;
};

// One ray cast from {0, 0}. The expected list is in reporting order, and a collider that contains
// the origin counts as distance 0.
struct RayCase {
    const char* label;
    Vec2 direction;
    float distance;
    uint32_t mask;
    std::vector<std::pair<std::string, float>> expected;  // object, distance
};

// The origin lies inside self, so self leads at distance 0 whenever its layer is on the mask, even
// for a zero direction or length. The short ray of 0.45 leaves self at 0.4 and ends before the
// friend at 0.5. Direction {7, 0} with distance 1.5 still covers 1.5 units; unnormalized it would
// cover 10.5 and meet the post as well.
TEST_F(RaycastTest, ReportsOriginColliderFirstThenNearestFirstOnTheMask) {
    const RayCase cases[] = {
        {"unit's obstacle ray sees itself and the friend",
         {1, 0},
         1.5f,
         kFriendlyMask,
         {{"self", 0}, {"friend", 0.5f}}},
        {"short ray stops before the friend", {1, 0}, 0.45f, kFriendlyMask, {{"self", 0}}},
        {"all layers, long ray",
         {1, 0},
         10,
         Physics2D::kAllLayers,
         {{"self", 0}, {"friend", 0.5f}, {"enemy", 1.5f}, {"post", 2.5f}}},
        {"friendly layer skips the enemy",
         {1, 0},
         10,
         kFriendlyMask,
         {{"self", 0}, {"friend", 0.5f}, {"post", 2.5f}}},
        {"enemy layer skips the origin collider too", {1, 0}, 10, kEnemyMask, {{"enemy", 1.5f}}},
        {"empty mask", {1, 0}, 10, 0, {}},
        {"direction need not be unit length",
         {7, 0},
         1.5f,
         kFriendlyMask,
         {{"self", 0}, {"friend", 0.5f}}},
        {"backwards meets only the origin collider",
         {-1, 0},
         10,
         Physics2D::kAllLayers,
         {{"self", 0}}},
        {"zero direction finds only the origin collider",
         {0, 0},
         10,
         Physics2D::kAllLayers,
         {{"self", 0}}},
        {"zero distance finds only the origin collider",
         {1, 0},
         0,
         Physics2D::kAllLayers,
         {{"self", 0}}},
        {"infinite distance",
         {1, 0},
         Physics2D::kInfinity,
         Physics2D::kAllLayers,
         {{"self", 0}, {"friend", 0.5f}, {"enemy", 1.5f}, {"post", 2.5f}}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto hits = Ray({0, 0}, c.direction, c.distance, c.mask);
        // Stops the test on a mismatch, because the loop below indexes expected by the number of
        // hits.
        ASSERT_EQ(hits.size(), c.expected.size());
        for (size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(hits[i].gameObject->name, c.expected[i].first) << "hit " << i;
            EXPECT_NEAR(hits[i].distance, c.expected[i].second, 1e-4f) << "hit " << i;
            EXPECT_EQ(hits[i].collider, hits[i].gameObject->GetComponent<CircleCollider2D>());
        }
    }
}

TEST_F(RaycastTest, HitsCarryPointNormalAndBody) {
    auto hits = Ray({0, 0}, {1, 0}, 1.5f, kFriendlyMask);
    ASSERT_EQ(hits.size(), 2u);
    // Inside its own collider: the origin, facing back along the ray.
    EXPECT_EQ(hits[0].point, Vec2(0, 0));
    EXPECT_EQ(hits[0].normal, Vec2(-1, 0));
    EXPECT_EQ(hits[0].rigidbody, self->GetComponent<Rigidbody2D>());
    EXPECT_NEAR(hits[1].point.x, 0.5f, 1e-4f);
    EXPECT_NEAR(hits[1].point.y, 0, 1e-4f);
    EXPECT_NEAR(hits[1].normal.x, -1, 1e-4f);
    // The fraction is relative to the ray's length: the friend's edge at 0.5 on a ray of 1.5 gives
    // a third.
    EXPECT_NEAR(hits[1].fraction, 0.5f / 1.5f, 1e-4f);

    // The mask drops self and the friend, so the single hit is the enemy although both others are
    // nearer.
    RaycastHit2D first = Physics2D::Raycast(engine, {0, 0}, {1, 0}, 10, kEnemyMask);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.gameObject->name, "enemy");
    EXPECT_EQ(first.rigidbody, first.gameObject->GetComponent<Rigidbody2D>());
    // Cast from beyond the row back towards it, so the post comes first. It was made without a
    // Rigidbody2D, hence the null body below.
    RaycastHit2D post = Physics2D::Raycast(engine, {5, 0}, {-1, 0}, 10, kFriendlyMask);
    ASSERT_TRUE(post);
    EXPECT_EQ(post.gameObject->name, "post");
    EXPECT_EQ(post.rigidbody, nullptr);
    EXPECT_FALSE(Physics2D::Raycast(engine, {0, 5}, {1, 0}, 10));
}

TEST_F(RaycastTest, AmongOverlappingCollidersTheOneCentredAtTheOriginLeads) {
    // A big friend overlapping the unit, made after it, also contains the origin.
    Circle("big", {0.3f, 0}, 1.0f, kFriendly);
    // Both self and big contain the origin and tie at distance 0, so the distance to their centres
    // decides: 0 for self against 0.3 for big. The friend is met from outside, so it follows them.
    EXPECT_EQ(RayNames({0, 0}, {1, 0}, 1.5f, kFriendlyMask),
              (std::vector<std::string>{"self", "big", "friend"}));
    // The same pair from big's centre swaps places. Self still contains the point, 0.3 being less
    // than its radius of 0.4, and the friend, 0.7 away, is out of reach.
    EXPECT_EQ(RayNames({0.3f, 0}, {0, 1}, 0.1f, kFriendlyMask),
              (std::vector<std::string>{"big", "self"}));
}

TEST_F(RaycastTest, LayerIsReadWhenQueried) {
    GameObject* other = engine.Find("friend");
    other->layer = kEnemy;
    // A length of 1.4 stops short of the enemy at 1.5, so only the relabelled friend can make the
    // two results differ. No step runs in between.
    EXPECT_EQ(RayNames({0, 0}, {1, 0}, 1.4f, kFriendlyMask), (std::vector<std::string>{"self"}));
    EXPECT_EQ(RayNames({0, 0}, {1, 0}, 1.4f, kEnemyMask), (std::vector<std::string>{"friend"}));
}

TEST_F(RaycastTest, OutOfRangeLayerIsOnNoMask) {
    // The mask has 32 bits, so layer 40 has none, and the friend is missed even with the default
    // mask of all layers.
    engine.Find("friend")->layer = 40;
    EXPECT_EQ(RayNames({0, 0}, {1, 0}, 1.4f), (std::vector<std::string>{"self"}));
}

TEST_F(RaycastTest, NonFiniteInputFindsNothingAndLogsAnError) {
    std::vector<std::string> errors;
    // The capture writes to a local vector, so the previous handler must be put back before the
    // test returns. The checks in between are EXPECT, not ASSERT, so that a failure cannot skip
    // that.
    auto previous = log::SetCapture([&](log::Level level, std::string_view line) {
        if (level == log::Level::Error) errors.emplace_back(line);
    });
    float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad value per call, in origin, direction and distance in turn, each logging exactly one
    // error. An infinite distance is valid input, unlike an infinite direction.
    EXPECT_TRUE(Ray({nan, 0}, {1, 0}, 1).empty());
    EXPECT_TRUE(Ray({0, 0}, {1, Physics2D::kInfinity}, 1).empty());
    EXPECT_TRUE(Ray({0, 0}, {1, 0}, nan).empty());
    log::SetCapture(previous);
    EXPECT_EQ(errors.size(), 3u);
}

// Uses the plain fixture, since RaycastTest would already have made colliders.
TEST_F(PhysicsTest, RayBeforeAnyColliderFindsNothing) {
    EXPECT_TRUE(Ray({0, 0}, {1, 0}, 10).empty());
}

TEST_F(PhysicsTest, RadiusFollowsWorldScaleAndOffsetFollowsTransform) {
    GameObject* parent = engine.CreateObject("parent");
    parent->localScale = {2, 2};
    GameObject* o = Circle("o", {0, 0}, 0.5f, 0, false, parent);
    auto* collider = o->GetComponent<CircleCollider2D>();
    struct Case {
        const char* label;
        Vec2 localScale;
        float rotation;
        Vec2 offset;
        Vec2 origin, direction;
        float expectedDistance, expectedRadius;
    };
    // With the parent's scale of 2, radius 0.5 becomes 1, and a ray from -5 meets the edge at -1
    // after 4 units. Scale {1.5, -0.5} becomes {3, -1}; the larger size, 3, gives radius 1.5 and
    // distance 3.5. Offset 1 becomes 2, so the near edge is at 1 and the distance 6, along x or,
    // turned by 90 degrees, along y.
    const Case cases[] = {
        {"parent scale doubles the radius", {1, 1}, 0, {0, 0}, {-5, 0}, {1, 0}, 4, 1},
        {"the larger scale axis counts, sign ignored",
         {1.5f, -0.5f},
         0,
         {0, 0},
         {0, -5},
         {0, 1},
         3.5f,
         1.5f},
        {"offset is scaled", {1, 1}, 0, {1, 0}, {-5, 0}, {1, 0}, 6, 1},
        {"offset turns with the object", {1, 1}, 90, {1, 0}, {0, -5}, {0, 1}, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        o->localScale = c.localScale;
        o->SetRotation(c.rotation);
        collider->offset = c.offset;
        // Carries the new values into the physics world without a step. Each case sets scale,
        // rotation and offset, so nothing is left over from the one before.
        Physics2D::SyncTransforms(engine);
        RaycastHit2D hit = Physics2D::Raycast(engine, c.origin, c.direction, 20);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-4f);
        EXPECT_NEAR(collider->worldRadius(), c.expectedRadius, 1e-6f);
    }
}

TEST_F(PhysicsTest, FieldChangesReachTheWorldAtTheNextStep) {
    GameObject* o = StaticCircle("o", {0, 0}, 0.5f);
    o->GetComponent<CircleCollider2D>()->radius = 2;
    // Still the old radius: 5 - 0.5 = 4.5. After the step the new one counts: 5 - 2 = 3.
    EXPECT_NEAR(Physics2D::Raycast(engine, {-5, 0}, {1, 0}, 10).distance, 4.5f, 1e-4f);
    StepPhysics();
    EXPECT_NEAR(Physics2D::Raycast(engine, {-5, 0}, {1, 0}, 10).distance, 3, 1e-4f);
}

TEST_F(PhysicsTest, RaysThatGrazeOrJustReachACircleCount) {
    StaticCircle("c", {2, 0}, 0.5f);
    struct Case {
        const char* label;
        Vec2 origin;
        float distance;
        bool hit;
        float expectedDistance;
        Vec2 point, normal;
    };
    // The circle spans x from 1.5 to 2.5 and y from -0.5 to 0.5, edges included. The misses lie
    // only 0.0001 outside, so any slack in the cast must be smaller than that.
    const Case cases[] = {
        {"touching the top", {0, 0.5f}, 5, true, 2, {2, 0.5f}, {0, 1}},
        {"touching the bottom", {0, -0.5f}, 5, true, 2, {2, -0.5f}, {0, -1}},
        {"passing just above", {0, 0.5001f}, 5, false, 0, {}, {}},
        {"ending on the edge", {0, 0}, 1.5f, true, 1.5f, {1.5f, 0}, {-1, 0}},
        {"ending just short of it", {0, 0}, 1.4999f, false, 0, {}, {}},
        {"starting on the edge", {1.5f, 0}, 5, true, 0, {1.5f, 0}, {-1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RaycastHit2D hit = Physics2D::Raycast(engine, c.origin, {1, 0}, c.distance);
        ASSERT_EQ(bool(hit), c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-4f);
        EXPECT_NEAR(hit.point.x, c.point.x, 1e-4f);
        EXPECT_NEAR(hit.point.y, c.point.y, 1e-4f);
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
    }
}

TEST_F(PhysicsTest, OffsetCircleOnATurnedBodyIsHitWhereTheLastStepLeftIt) {
    GameObject* o = engine.CreateObject("o");
    o->SetRotation(90);
    auto* rb = o->AddComponent<Rigidbody2D>();
    // Keeps the step from turning the body, which would swing the offset centre out of the ray's
    // row.
    rb->SetFreezeRotation(true);
    o->AddComponent<CircleCollider2D>(0.5f, Vec2{1, 0});  // centre one unit above the object
    // Casts along y = 1, the row of the circle's centre. With the centre at x = 0 the distance is
    // 5 - 0.5 = 4.5; once moved to 1.5 it is 6.
    auto distance = [&] { return Physics2D::Raycast(engine, {-5, 1}, {1, 0}, 20).distance; };
    EXPECT_NEAR(distance(), 4.5f, 1e-4f);
    rb->MovePosition({1.5f, 0});
    EXPECT_NEAR(distance(), 4.5f, 1e-4f) << "not moved before the step";
    StepPhysics();
    EXPECT_NEAR(distance(), 6, 1e-4f);
    EXPECT_FALSE(Physics2D::Raycast(engine, {-5, 0}, {1, 0}, 20)) << "the object's own row";
}

TEST_F(PhysicsTest, MaskPicksExactlyItsLayersAmongAllThirtyTwo) {
    // Circles sit 2 apart with radius 0.5, so they never touch, and the ray from -1 starts outside
    // the first. Nearest first is therefore also the order of layer numbers, in which the expected
    // names are built.
    for (int layer = 0; layer < 32; ++layer)
        StaticCircle("L" + std::to_string(layer), {2.0f * layer, 0}, 0.5f, layer);
    struct Case {
        const char* label;
        uint32_t mask;
    };
    const Case cases[] = {
        {"lowest", 1u},
        {"highest", 1u << 31},
        {"a few", (1u << 5) | (1u << 17) | (1u << 31)},
        {"even", 0x55555555u},
        {"all but one", ~(1u << 9)},
        {"all", Physics2D::kAllLayers},
        {"none", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> expected;
        for (int layer = 0; layer < 32; ++layer)
            if (c.mask & (1u << layer)) expected.push_back("L" + std::to_string(layer));
        EXPECT_EQ(RayNames({-1, 0}, {1, 0}, 100, c.mask), expected);
    }
}

// What Box2D's own shape tests say a ray meets, collider by collider, in the documented
// order: the reference for the ray casts through a whole crowd.
std::vector<RaycastHit2D> ReferenceHits(PhysicsWorld& world, Vec2 origin, Vec2 direction,
                                        float distance, uint32_t mask) {
    // The key is a squared centre distance for colliders that contain the origin and a ray
    // distance for the others. The sort compares keys only within one group, so the two units
    // never mix.
    struct Found {
        bool inside;
        float key;
        RaycastHit2D hit;
    };
    std::vector<Found> found;
    // An infinite distance must be capped, or the end point computed below would not be finite.
    float length = std::min(distance, Physics2D::kMaxRayDistance);
    Vec2 dir = direction.Normalized();
    b2Vec2 p1{origin.x, origin.y};
    b2RayCastInput input{p1, {origin.x + dir.x * length, origin.y + dir.y * length}, 1};
    for (b2Body* b = world.box2d().GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            // Relies on each fixture's user data holding its CircleCollider2D and, further down,
            // on each shape being a circle; neither cast is checked.
            auto* c = reinterpret_cast<CircleCollider2D*>(f->GetUserData().pointer);
            if (!(Physics2D::LayerBit(c->gameObject()->layer) & mask)) continue;
            RaycastHit2D h;
            h.collider = c;
            h.gameObject = c->gameObject();
            const auto* circle = static_cast<const b2CircleShape*>(f->GetShape());
            if (f->TestPoint(p1)) {
                float centre = b2DistanceSquared(b->GetWorldPoint(circle->m_p), p1);
                found.push_back({true, centre, h});
                continue;
            }
            b2RayCastOutput out;
            // With no length or direction there is no ray to cast, so only the containing
            // colliders found above count.
            if (length > 0 && dir != Vec2{} && f->RayCast(&out, input, 0)) {
                h.distance = out.fraction * length;
                found.push_back({false, h.distance, h});
            }
        }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.inside != b.inside ? a.inside : a.key < b.key;
    });
    std::vector<RaycastHit2D> out;
    for (const Found& f : found)
        out.push_back(f.hit);
    return out;
}

TEST_F(PhysicsTest, RaysAndCountsThroughAMovingCrowdMeetWhatBox2DsShapeTestsMeet) {
    std::mt19937 random(3);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    std::vector<GameObject*> crowd;
    for (int i = 0; i < 400; ++i) {
        GameObject* o = Circle("c" + std::to_string(i), {uniform(0, 15), uniform(0, 15)},
                               uniform(0.2f, 0.7f), i % 4);
        if (i % 7 == 0) o->localScale = {1.5f, 1.5f};
        if (i % 11 == 0) o->GetComponent<CircleCollider2D>()->offset = {0.4f, -0.2f};
        crowd.push_back(o);
    }
    StaticCircle("keep", {7, 7}, 4, 1);
    StaticCircle("far", {500, 500}, 0.5f, 1);
    auto world = PhysicsWorld::Existing(engine);
    const float lengths[] = {0, 0.5f, 1.5f, 6, Physics2D::kInfinity};
    const uint32_t masks[] = {Physics2D::kAllLayers, Physics2D::LayerBit(1),
                              Physics2D::LayerBit(0) | Physics2D::LayerBit(3)};
    std::vector<RaycastHit2D> hits;
    int rays = 0, hitsSeen = 0;
    for (int round = 0; round < 4; ++round) {
        // Rays from the colliders' own centres, as units cast them, and from anywhere.
        for (int q = 0; q < 300; ++q) {
            Vec2 origin = q % 2 ? crowd[size_t(q) % crowd.size()]->position()
                                : Vec2{uniform(-2, 17), uniform(-2, 17)};
            Vec2 direction{uniform(-1, 1), uniform(-1, 1)};
            float length = lengths[q % 5];
            uint32_t mask = masks[q % 3];
            Physics2D::RaycastAll(engine, origin, direction, length, mask, hits);
            auto expected = ReferenceHits(*world, origin, direction, length, mask);
            SCOPED_TRACE(::testing::Message() << "round " << round << " ray " << q);
            ASSERT_EQ(hits.size(), expected.size());
            // The count a walking unit asks for stops at its limit and agrees up to there, with
            // the reference and with the full cast's own float tests.
            for (int limit : {1, 2, 3}) {
                int count = Physics2D::RaycastCount(engine, origin, direction, length, mask, limit);
                EXPECT_EQ(count, std::min(limit, int(expected.size())))
                    << "counted up to " << limit;
                EXPECT_EQ(count, std::min(limit, int(hits.size()))) << "counted up to " << limit;
            }
            for (size_t i = 0; i < hits.size(); ++i) {
                EXPECT_EQ(hits[i].collider, expected[i].collider) << "hit " << i;
                EXPECT_NEAR(hits[i].distance, expected[i].distance, 1e-4f) << "hit " << i;
            }
            ++rays;
            hitsSeen += int(hits.size());
        }
        // Shove everyone and let them push each other about before the next round.
        for (GameObject* o : crowd)
            o->GetComponent<Rigidbody2D>()->SetVelocity({uniform(-3, 3), uniform(-3, 3)});
        StepPhysics(5);
    }
    EXPECT_GT(hitsSeen, rays) << "the crowd should be dense enough to test anything";
}

}  // namespace
}  // namespace pk::testing
