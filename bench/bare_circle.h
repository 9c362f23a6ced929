#pragma once
// A unit's body written straight on Box2D, for the yardsticks that measure the physics alone:
// a circle as Rigidbody2D and CircleCollider2D give it (damping 5, no rotation, density 1, no
// friction).
#include <box2d/box2d.h>

namespace pk::bench {

inline b2Body* MakeBareCircle(b2World& world, b2Vec2 at, float radius, b2BodyType type) {
    b2BodyDef def;
    def.type = type;
    def.position = at;
    def.linearDamping = 5;
    def.angularDamping = 5;
    def.fixedRotation = true;
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = radius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1;
    fixture.friction = 0;
    body->CreateFixture(&fixture);
    return body;
}

}  // namespace pk::bench
