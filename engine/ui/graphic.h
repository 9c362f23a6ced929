#pragma once
// Graphics are what the UI draws: images and text. Each needs a RectTransform on its object.
// The render layer draws canvas.drawList() in order, reading the plain fields below and the
// values the layout pass recorded (screen rectangle, clip, group alpha).
#include "engine/core/assets.h"
#include "engine/core/math.h"
#include "engine/ui/ui_behaviour.h"

namespace pk {

class RectTransform;

class Graphic : public UIBehaviour {
  public:
    Graphic() : UIBehaviour(kGraphic) {}

    Color color = Color::White();
    bool raycastTarget = true;  // receives pointers (and blocks those below)
    // Set by a selectable's colour transition (pressed, disabled); drawn colour = color * tint.
    Color tint = Color::White();

    RectTransform* rectTransform() const;

    // As of the last layout pass.
    Rect screenRect() const { return screenRect_; }  // pixels
    bool isClipped() const { return clipped_; }
    Rect clipRect() const { return clipRect_; }  // pixels; meaningful when isClipped
    float groupAlpha() const { return groupAlpha_; }
    float effectiveAlpha() const { return color.a * tint.a * groupAlpha_; }
    Color drawColor() const;

    // Whether pointers hit it now (active, enabled, raycastTarget, no group blocking).
    bool ReceivesPointers() const;

  private:
    friend class Canvas;
    Rect screenRect_;
    Rect clipRect_;
    bool clipped_ = false;
    float groupAlpha_ = 1;
};

class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical };

    SpriteRef sprite;          // null: a plain rectangle of the colour
    SpriteRef overrideSprite;  // set by a selectable's sprite transition; drawn instead
    Type type = Type::Simple;
    // Sliced: the sprite's borders keep their size at this many canvas units per sprite pixel.
    float sliceScale = 1;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;    // 0: fill from the left (bottom), 1: from the right (top)
    float fillAmount = 1;  // 0..1, Filled only
    bool preserveAspect = false;

    SpriteRef activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
    // Filled: the part of the rectangle that is drawn, and the matching part of the sprite
    // as fractions (x, y, width, height of the region, y up). Others: the whole.
    Rect FilledPart(const Rect& r) const;
    Rect FilledUv() const;
};

}  // namespace pk
