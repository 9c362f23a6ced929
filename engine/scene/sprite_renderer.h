#pragma once
// Draws one sprite at its object's world transform. A negative x scale flips it. Higher
// sortingOrder draws later (on top); equal orders draw lower objects (smaller y) on top.
#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace pk {

class SpriteRenderer : public Component {
  public:
    SpriteRef sprite;
    Color color = Color::White();  // tint and alpha
    int sortingOrder = 0;
    Vec2 offset;  // world units, added to the object's position before rotation and scale
    // 0..1: the picture is drawn once more over itself, added, this strong: a hit's flash.
    float flash = 0;
};

}  // namespace pk
