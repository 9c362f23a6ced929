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

// The collider if a query on this mask may report it; the layer is read now.
CircleCollider2D* Reportable(CircleCollider2D* c, uint32_t layerMask) {
    if (!c || c->destroyPending() || c->gameObject()->destroyPending()) return nullptr;
    return (LayerBit(c->gameObject()->layer) & layerMask) ? c : nullptr;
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

// A hit with its place in the order: colliders containing the origin first, by the distance
// of their centre; then the others by the distance along the ray.
struct Found {
    bool inside;
    float key;
    RaycastHit2D hit;
};

bool Before(const Found& a, const Found& b) {
    return a.inside != b.inside ? a.inside : a.key < b.key;
}

// Stable, so equal keys keep the grid's order and runs repeat exactly. A ray meets only a few
// colliders; long rays through crowds take the library sort.
void SortFound(std::vector<Found>& found) {
    if (found.size() > 32) {
        std::stable_sort(found.begin(), found.end(), Before);
        return;
    }
    for (auto i = found.begin(); i != found.end(); ++i)
        for (auto j = i; j != found.begin() && Before(*j, *(j - 1)); --j)
            std::iter_swap(j, j - 1);
}

// The segment test of Box2D's circle shape, so a hit lands where Box2D's own ray cast would
// put it: the entry point of the segment p1 -> p1 + r into the circle, if any.
bool Enters(Vec2 s, float b, Vec2 r, float rr, float& fraction, Vec2& normal) {
    float c = s.x * r.x + s.y * r.y;
    float sigma = c * c - rr * b;
    if (sigma < 0 || rr < b2_epsilon) return false;
    float a = -(c + std::sqrt(sigma));
    if (!(0 <= a && a <= rr)) return false;
    a /= rr;
    fraction = a;
    Vec2 n{s.x + a * r.x, s.y + a * r.y};
    float len = std::sqrt(n.x * n.x + n.y * n.y);
    normal = len < b2_epsilon ? Vec2{} : Vec2{n.x * (1 / len), n.y * (1 / len)};
    return true;
}

}  // namespace

int RaycastAll(Engine& engine, Vec2 origin, Vec2 direction, float distance, uint32_t layerMask,
               std::vector<RaycastHit2D>& hits) {
    hits.clear();
    if (!Finite(origin) || !Finite(direction) || std::isnan(distance)) {
        log::Error("Physics2D.RaycastAll: origin, direction and distance must be finite numbers");
        return 0;
    }
    auto world = PhysicsWorld::Existing(engine);
    if (!world || layerMask == 0) return 0;
    float length = std::clamp(distance, 0.0f, kMaxRayDistance);
    Vec2 dir = direction.Normalized();
    bool along = length > 0 && (dir.x != 0 || dir.y != 0);
    Vec2 end = along ? Vec2{origin.x + dir.x * length, origin.y + dir.y * length} : origin;
    Vec2 r{end.x - origin.x, end.y - origin.y};
    float rr = r.x * r.x + r.y * r.y;

    // Reused between calls: the physics runs on the main thread only and calls nothing back.
    static thread_local std::vector<Found> found;
    found.clear();
    auto visit = [&](const CircleIndex::Circle& circle) {
        Vec2 s{origin.x - circle.x, origin.y - circle.y};
        float centre = s.x * s.x + s.y * s.y;
        float b = centre - circle.radius * circle.radius;
        float fraction = 0;
        Vec2 normal;
        bool inside = b <= 0;
        if (!inside && !(along && Enters(s, b, r, rr, fraction, normal))) return;
        CircleCollider2D* c = Reportable(circle.collider, layerMask);
        if (!c) return;
        if (inside) {
            found.push_back({true, centre, MakeHit(c, origin, -dir, 0, length)});
        } else {
            Vec2 point{(1 - fraction) * origin.x + fraction * end.x,
                       (1 - fraction) * origin.y + fraction * end.y};
            found.push_back(
                {false, fraction * length, MakeHit(c, point, normal, fraction * length, length)});
        }
    };
    world->circleIndex().ForEachNear(std::min(origin.x, end.x), std::min(origin.y, end.y),
                                     std::max(origin.x, end.x), std::max(origin.y, end.y), visit);
    SortFound(found);
    for (const Found& f : found)
        hits.push_back(f.hit);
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
    static thread_local std::vector<RaycastHit2D> hits;
    RaycastAll(engine, origin, direction, distance, layerMask, hits);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

void SyncTransforms(Engine& engine) {
    if (auto world = PhysicsWorld::Existing(engine)) world->SyncTransforms();
}

}  // namespace pk::Physics2D
