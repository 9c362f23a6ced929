/*
 * Derives a graphic's drawn colour, its pointer reception and an image's filled region from its
 * fields and the recorded group alpha.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace pk {

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

Color Graphic::drawColor() const {
    Color c = color * tint;
    c.a *= groupAlpha_;
    return c;
}

bool Graphic::ReceivesPointers() const {
    if (!raycastTarget || destroyPending() || !isActiveAndEnabled()) return false;
    if (gameObject()->destroyPending()) return false;
    return CanvasGroup::StateOf(gameObject()).blocksRaycasts;
}

Rect Image::FilledPart(const Rect& r) const {
    if (type != Type::Filled) return r;
    float t = Clamp01(fillAmount);
    Rect out = r;
    if (fillMethod == FillMethod::Horizontal) {
        out.width = r.width * t;
        // Filling from the right moves the left edge instead: width 200 at fillAmount 0.25 leaves
        // a strip 50 wide, starting 150 in.
        if (fillOrigin == 1) out.x = r.xMax() - out.width;
    } else {
        out.height = r.height * t;
        if (fillOrigin == 1) out.y = r.yMax() - out.height;
    }
    return out;
}

Rect Image::FilledUv() const {
    // The same cut on a unit square keeps the sprite region in step with the drawn part.
    return FilledPart(Rect{0, 0, 1, 1});
}

}  // namespace pk
