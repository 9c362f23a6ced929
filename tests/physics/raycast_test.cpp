#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/physics/physics_fixture.h"

namespace pk::testing {
namespace {

constexpr int kFriendly = 11;
constexpr int kEnemy = 9;
constexpr uint32_t kFriendlyMask = Physics2D::LayerBit(kFriendly);
constexpr uint32_t kEnemyMask = Physics2D::LayerBit(kEnemy);

// A friendly unit at the origin with, along +x, a friend, an enemy and a static friendly
// post. Made farthest first, so the order of hits cannot come from the order of creation.
class RaycastTest : public PhysicsTest {
  protected:
    void SetUp() override {
        StaticCircle("post", {3, 0}, 0.5f, kFriendly);
        Circle("enemy", {2, 0}, 0.5f, kEnemy);
        Circle("friend", {1, 0}, 0.5f, kFriendly);
        self = Circle("self", {0, 0}, 0.4f, kFriendly);
    }
    GameObject* self = nullptr;
};

struct RayCase {
    const char* label;
    Vec2 direction;
    float distance;
    uint32_t mask;
    std::vector<std::pair<std::string, float>> expected;  // object, distance
};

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
    EXPECT_NEAR(hits[1].fraction, 0.5f / 1.5f, 1e-4f);

    RaycastHit2D first = Physics2D::Raycast(engine, {0, 0}, {1, 0}, 10, kEnemyMask);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.gameObject->name, "enemy");
    EXPECT_EQ(first.rigidbody, first.gameObject->GetComponent<Rigidbody2D>());
    RaycastHit2D post = Physics2D::Raycast(engine, {5, 0}, {-1, 0}, 10, kFriendlyMask);
    ASSERT_TRUE(post);
    EXPECT_EQ(post.gameObject->name, "post");
    EXPECT_EQ(post.rigidbody, nullptr);
    EXPECT_FALSE(Physics2D::Raycast(engine, {0, 5}, {1, 0}, 10));
}

TEST_F(RaycastTest, AmongOverlappingCollidersTheOneCentredAtTheOriginLeads) {
    // A big friend overlapping the unit, made after it, also contains the origin.
    Circle("big", {0.3f, 0}, 1.0f, kFriendly);
    EXPECT_EQ(RayNames({0, 0}, {1, 0}, 1.5f, kFriendlyMask),
              (std::vector<std::string>{"self", "big", "friend"}));
    EXPECT_EQ(RayNames({0.3f, 0}, {0, 1}, 0.1f, kFriendlyMask),
              (std::vector<std::string>{"big", "self"}));
}

TEST_F(RaycastTest, LayerIsReadWhenQueried) {
    GameObject* other = engine.Find("friend");
    other->layer = kEnemy;
    EXPECT_EQ(RayNames({0, 0}, {1, 0}, 1.4f, kFriendlyMask), (std::vector<std::string>{"self"}));
    EXPECT_EQ(RayNames({0, 0}, {1, 0}, 1.4f, kEnemyMask), (std::vector<std::string>{"friend"}));
}

TEST_F(RaycastTest, OutOfRangeLayerIsOnNoMask) {
    engine.Find("friend")->layer = 40;
    EXPECT_EQ(RayNames({0, 0}, {1, 0}, 1.4f), (std::vector<std::string>{"self"}));
}

TEST_F(RaycastTest, NonFiniteInputFindsNothingAndLogsAnError) {
    std::vector<std::string> errors;
    auto previous = log::SetCapture([&](log::Level level, std::string_view line) {
        if (level == log::Level::Error) errors.emplace_back(line);
    });
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Ray({nan, 0}, {1, 0}, 1).empty());
    EXPECT_TRUE(Ray({0, 0}, {1, Physics2D::kInfinity}, 1).empty());
    EXPECT_TRUE(Ray({0, 0}, {1, 0}, nan).empty());
    log::SetCapture(previous);
    EXPECT_EQ(errors.size(), 3u);
}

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
    EXPECT_NEAR(Physics2D::Raycast(engine, {-5, 0}, {1, 0}, 10).distance, 4.5f, 1e-4f);
    StepPhysics();
    EXPECT_NEAR(Physics2D::Raycast(engine, {-5, 0}, {1, 0}, 10).distance, 3, 1e-4f);
}

}  // namespace
}  // namespace pk::testing
