#include "engine/physics/physics2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/physics_world.h"

namespace pk::Physics2D {

namespace {

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The collider of a fixture if a query on this mask may report it.
CircleCollider2D* Reportable(b2Fixture* fixture, uint32_t layerMask) {
    auto* c = reinterpret_cast<CircleCollider2D*>(fixture->GetUserData().pointer);
    if (!c || c->destroyPending() || c->gameObject()->destroyPending()) return nullptr;
    return (LayerBit(c->gameObject()->layer) & layerMask) ? c : nullptr;
}

// Stable and allocation-free: a ray meets only a few colliders, and equal keys keep Box2D's
// order so runs repeat exactly.
template <class It, class Less>
void InsertionSort(It begin, It end, Less less) {
    for (It i = begin; i != end; ++i)
        for (It j = i; j != begin && less(*j, *(j - 1)); --j)
            std::iter_swap(j, j - 1);
}

RaycastHit2D MakeHit(CircleCollider2D* c, Vec2 point, Vec2 normal, float distance, float length) {
    RaycastHit2D h;
    h.collider = c;
    h.gameObject = c->gameObject();
    h.rigidbody = c->attachedRigidbody();
    h.point = point;
    h.normal = normal;
    h.distance = distance;
    h.fraction = length > 0 ? distance / length : 0;
    return h;
}

// Box2D's ray cast does not report a shape that contains the ray's start; this finds those.
class ContainsOrigin : public b2QueryCallback {
  public:
    ContainsOrigin(b2Vec2 origin, uint32_t mask) : origin_(origin), mask_(mask) {}
    bool ReportFixture(b2Fixture* fixture) override {
        if (Reportable(fixture, mask_) && fixture->TestPoint(origin_)) found.push_back(fixture);
        return true;
    }
    std::vector<b2Fixture*> found;

  private:
    b2Vec2 origin_;
    uint32_t mask_;
};

class CollectAll : public b2RayCastCallback {
  public:
    CollectAll(const std::vector<b2Fixture*>& skip, uint32_t mask, float length,
               std::vector<RaycastHit2D>& hits)
        : skip_(skip), mask_(mask), length_(length), hits_(hits) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        CircleCollider2D* c = Reportable(fixture, mask_);
        if (!c || std::find(skip_.begin(), skip_.end(), fixture) != skip_.end()) return -1;
        hits_.push_back(
            MakeHit(c, {point.x, point.y}, {normal.x, normal.y}, fraction * length_, length_));
        return 1;  // keep the full length: every collider on the way counts
    }

  private:
    const std::vector<b2Fixture*>& skip_;
    uint32_t mask_;
    float length_;
    std::vector<RaycastHit2D>& hits_;
};

}  // namespace

int RaycastAll(Engine& engine, Vec2 origin, Vec2 direction, float distance, uint32_t layerMask,
               std::vector<RaycastHit2D>& hits) {
    hits.clear();
    if (!Finite(origin) || !Finite(direction) || std::isnan(distance)) {
        log::Error("Physics2D.RaycastAll: origin, direction and distance must be finite numbers");
        return 0;
    }
    auto world = PhysicsWorld::Existing(engine);
    if (!world) return 0;
    b2World& b2 = world->box2d();
    float length = std::clamp(distance, 0.0f, kMaxRayDistance);
    Vec2 dir = direction.Normalized();
    b2Vec2 start{origin.x, origin.y};

    // Colliders around the origin first, the one centred nearest it leading.
    ContainsOrigin inside(start, layerMask);
    constexpr float kProbe = 1e-4f;
    b2AABB box;
    box.lowerBound = {origin.x - kProbe, origin.y - kProbe};
    box.upperBound = {origin.x + kProbe, origin.y + kProbe};
    b2.QueryAABB(&inside, box);
    auto centreDistance = [&](const b2Fixture* f) {
        const auto* circle = static_cast<const b2CircleShape*>(f->GetShape());
        return b2DistanceSquared(f->GetBody()->GetWorldPoint(circle->m_p), start);
    };
    InsertionSort(inside.found.begin(), inside.found.end(),
                  [&](const b2Fixture* a, const b2Fixture* b) {
                      return centreDistance(a) < centreDistance(b);
                  });
    for (b2Fixture* f : inside.found)
        hits.push_back(MakeHit(Reportable(f, layerMask), origin, -dir, 0, length));

    if (length > 0 && (dir.x != 0 || dir.y != 0)) {
        size_t first = hits.size();
        CollectAll all(inside.found, layerMask, length, hits);
        b2.RayCast(&all, start, {origin.x + dir.x * length, origin.y + dir.y * length});
        std::stable_sort(
            hits.begin() + first, hits.end(),
            [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance < b.distance; });
    }
    return int(hits.size());
}

std::vector<RaycastHit2D> RaycastAll(Engine& engine, Vec2 origin, Vec2 direction, float distance,
                                     uint32_t layerMask) {
    std::vector<RaycastHit2D> hits;
    RaycastAll(engine, origin, direction, distance, layerMask, hits);
    return hits;
}

RaycastHit2D Raycast(Engine& engine, Vec2 origin, Vec2 direction, float distance,
                     uint32_t layerMask) {
    std::vector<RaycastHit2D> hits;
    RaycastAll(engine, origin, direction, distance, layerMask, hits);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

void SyncTransforms(Engine& engine) {
    if (auto world = PhysicsWorld::Existing(engine)) world->SyncTransforms();
}

}  // namespace pk::Physics2D
