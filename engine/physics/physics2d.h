#pragma once
// Queries of the physics world: ray casts against a layer mask.
//
// A ray cast reports every collider it meets, nearest first, including any collider that
// contains the ray's origin. Those come first, at distance 0 with the origin as the point and
// the normal facing back along the ray; among several, the one whose centre is nearest the
// origin leads. So a unit casting from its own centre finds its own collider as the first hit.
//
// Queries see the world as the last physics step (or SyncTransforms) left it; layers are
// read at query time. Colliders that are disabled, or whose object is inactive or being
// destroyed, are never hit. Raw pointers in a hit stay valid until the end of the frame.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/math.h"

namespace pk {

class Engine;
class GameObject;
class CircleCollider2D;
class Rigidbody2D;

struct RaycastHit2D {
    CircleCollider2D* collider = nullptr;
    GameObject* gameObject = nullptr;
    Rigidbody2D* rigidbody = nullptr;  // null for a static collider
    Vec2 point;
    Vec2 normal;
    float distance = 0;  // world units from the origin
    float fraction = 0;  // distance / the ray's length

    explicit operator bool() const { return collider != nullptr; }
};

namespace Physics2D {

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Rays longer than this are cut to it, so every query is a finite segment.
constexpr float kMaxRayDistance = 100000;

// The mask bit of one layer (0..31); 0 for a layer outside that range.
constexpr uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? uint32_t(1) << layer : 0;
}

// Every collider on the mask that the ray from origin along direction (any length, not
// zero) meets within distance, nearest first. A zero direction or distance finds only the
// colliders containing the origin. Non-finite input logs an error and finds nothing.
std::vector<RaycastHit2D> RaycastAll(Engine& engine, Vec2 origin, Vec2 direction,
                                     float distance = kInfinity, uint32_t layerMask = kAllLayers);
// The same into a reused vector (cleared first); returns the number of hits.
int RaycastAll(Engine& engine, Vec2 origin, Vec2 direction, float distance, uint32_t layerMask,
               std::vector<RaycastHit2D>& hits);
// How many colliders RaycastAll would report, counted up to `limit` and no further: the
// search stops at the limit-th, wherever it lies along the ray.
int RaycastCount(Engine& engine, Vec2 origin, Vec2 direction, float distance, uint32_t layerMask,
                 int limit);
// The first hit of RaycastAll; tests false when nothing is hit.
RaycastHit2D Raycast(Engine& engine, Vec2 origin, Vec2 direction, float distance = kInfinity,
                     uint32_t layerMask = kAllLayers);

// Brings the world up to date with transforms and collider fields now (a step does this
// first anyway).
void SyncTransforms(Engine& engine);

}  // namespace Physics2D
}  // namespace pk
