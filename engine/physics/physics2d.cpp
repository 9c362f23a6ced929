#include "engine/physics/physics2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/physics_world.h"

namespace pk::Physics2D {

namespace {

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The circle's collider if a query on this mask may report it; the layer is read now.
CircleCollider2D* Reportable(const CircleIndex::Circle& circle, uint32_t layerMask) {
    CircleCollider2D* c = circle.collider;
    const GameObject* o = circle.object;
    if (!c || c->destroyPending() || o->destroyPending()) return nullptr;
    return (LayerBit(o->layer) & layerMask) ? c : nullptr;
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
// put it: whether the segment p1 -> p1 + r enters the circle, and a (unscaled) where.
inline bool Meets(Vec2 s, float b, Vec2 r, float rr, float& a) {
    float c = s.x * r.x + s.y * r.y;
    // Pointing away from the centre, the entry would lie behind the origin.
    if (c > 0) return false;
    float sigma = c * c - rr * b;
    if (sigma < 0 || rr < b2_epsilon) return false;
    a = -(c + std::sqrt(sigma));
    return 0 <= a && a <= rr;
}

// A ray as the queries use it: cut to its length, with its end and the segment between.
struct Segment {
    Vec2 origin, dir, end, r;
    float length = 0, rr = 0;
    bool along = false;
};

// The engine's world, remembered between queries: units cast thousands of rays a second and
// the registry's lookup was a good part of each.
PhysicsWorld* WorldOf(Engine& engine) {
    static thread_local const Engine* engineSeen = nullptr;
    static thread_local std::weak_ptr<PhysicsWorld> worldSeen;
    static thread_local PhysicsWorld* world = nullptr;
    if (&engine != engineSeen || worldSeen.expired()) {
        std::shared_ptr<PhysicsWorld> found = PhysicsWorld::Existing(engine);
        engineSeen = &engine;
        worldSeen = found;
        world = found.get();
    }
    return world;
}

// The physics world a query looks at, or null when the query finds nothing (logged when the
// input is not finite). It lives on while the engine does, so past the query.
PhysicsWorld* Prepare(Engine& engine, Vec2 origin, Vec2 direction, float distance,
                      uint32_t layerMask, const char* what, Segment& seg) {
    if (!Finite(origin) || !Finite(direction) || std::isnan(distance)) {
        log::Error(std::string("Physics2D.") + what +
                   ": origin, direction and distance must be finite numbers");
        return nullptr;
    }
    if (layerMask == 0) return nullptr;
    PhysicsWorld* world = WorldOf(engine);
    if (!world) return nullptr;
    seg.origin = origin;
    seg.length = std::clamp(distance, 0.0f, kMaxRayDistance);
    seg.dir = direction.Normalized();
    seg.along = seg.length > 0 && (seg.dir.x != 0 || seg.dir.y != 0);
    seg.end = seg.along ? Vec2{origin.x + seg.dir.x * seg.length, origin.y + seg.dir.y * seg.length}
                        : origin;
    seg.r = {seg.end.x - origin.x, seg.end.y - origin.y};
    seg.rr = seg.r.x * seg.r.x + seg.r.y * seg.r.y;
    return world;
}

// How the segment meets a circle: s is its start from the centre, centre the squared length
// of s; it starts inside, or enters at a (unscaled) along the segment.
struct Meeting {
    Vec2 s;
    float centre = 0, a = 0;
    bool inside = false;
};

// Whether the segment starts in or enters the circle at (x, y).
inline bool Meet(const Segment& seg, float x, float y, float radius, Meeting& m) {
    m.s = {seg.origin.x - x, seg.origin.y - y};
    m.centre = m.s.x * m.s.x + m.s.y * m.s.y;
    float b = m.centre - radius * radius;
    m.inside = b <= 0;
    return m.inside || (seg.along && Meets(m.s, b, seg.r, seg.rr, m.a));
}

// Visits the places of the circles whose boxes lie near the segment, as ForEachPlaceNear.
template <class Visit>
void ForEachPlaceNearSegment(const CircleIndex& index, const Segment& seg, Visit&& visit) {
    index.ForEachPlaceNear(std::min(seg.origin.x, seg.end.x), std::min(seg.origin.y, seg.end.y),
                           std::max(seg.origin.x, seg.end.x), std::max(seg.origin.y, seg.end.y),
                           visit);
}

// Visits the circles the ray meets; visit(circle, inside, squared centre distance, fraction,
// normal) may stop the query by returning false.
template <class Visit>
void ForEachMet(PhysicsWorld& world, const Segment& seg, Visit&& visit) {
    const CircleIndex& index = world.circleIndex();
    ForEachPlaceNearSegment(index, seg, [&](const CircleIndex::Place& place) {
        Meeting m;
        if (!Meet(seg, place.x, place.y, place.radius, m)) return true;
        float fraction = 0;
        Vec2 normal;
        if (!m.inside) {
            // The entry's fraction of the segment and the circle's normal there.
            fraction = m.a / seg.rr;
            Vec2 n{m.s.x + fraction * seg.r.x, m.s.y + fraction * seg.r.y};
            float len = std::sqrt(n.x * n.x + n.y * n.y);
            normal = len < b2_epsilon ? Vec2{} : Vec2{n.x * (1 / len), n.y * (1 / len)};
        }
        return visit(index.circle(place), m.inside, m.centre, fraction, normal);
    });
}

}  // namespace

int RaycastAll(Engine& engine, Vec2 origin, Vec2 direction, float distance, uint32_t layerMask,
               std::vector<RaycastHit2D>& hits) {
    hits.clear();
    Segment seg;
    auto world = Prepare(engine, origin, direction, distance, layerMask, "RaycastAll", seg);
    if (!world) return 0;
    // Reused between calls: the physics runs on the main thread only and calls nothing back.
    static thread_local std::vector<Found> found;
    found.clear();
    ForEachMet(
        *world, seg,
        [&](const CircleIndex::Circle& circle, bool inside, float centre, float fraction,
            Vec2 normal) {
            CircleCollider2D* c = Reportable(circle, layerMask);
            if (!c) return true;
            if (inside) {
                found.push_back({true, centre, MakeHit(c, origin, -seg.dir, 0, seg.length)});
            } else {
                Vec2 point{(1 - fraction) * origin.x + fraction * seg.end.x,
                           (1 - fraction) * origin.y + fraction * seg.end.y};
                found.push_back({false, fraction * seg.length,
                                 MakeHit(c, point, normal, fraction * seg.length, seg.length)});
            }
            return true;
        });
    SortFound(found);
    for (const Found& f : found)
        hits.push_back(f.hit);
    return int(hits.size());
}

int RaycastCount(Engine& engine, Vec2 origin, Vec2 direction, float distance, uint32_t layerMask,
                 int limit) {
    if (limit <= 0) return 0;
    Segment seg;
    auto world = Prepare(engine, origin, direction, distance, layerMask, "RaycastCount", seg);
    if (!world) return 0;
    // ForEachMet's test without the hit's fraction and normal: a walking unit casts thousands
    // of these a second and only the count matters, which no visiting order changes. The
    // places alone are read until one is met.
    int count = 0;
    const CircleIndex& index = world->circleIndex();
    ForEachPlaceNearSegment(index, seg, [&](const CircleIndex::Place& place) {
        Meeting m;
        if (!Meet(seg, place.x, place.y, place.radius, m)) return true;
        if (Reportable(index.circle(place), layerMask)) ++count;
        return count < limit;
    });
    return count;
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
