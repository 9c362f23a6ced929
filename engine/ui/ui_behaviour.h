#pragma once
// Base of the UI components. The layout pass and the event system visit thousands of objects a
// frame; the kind bits let them sort an object's UI components with one cast each.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace pk {

// Where content sits inside a rectangle (text, grid cells).
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class UIBehaviour : public Component {
  public:
    enum Kind : unsigned {
        kRectTransform = 1,
        kGraphic = 2,
        kLayoutDriver = 4,  // OnLayout is called by the layout pass
        kMask = 8,
        kCanvasGroup = 16,
        kSelectable = 32,  // its visual state is applied by the layout pass
    };
    unsigned uiKinds() const { return kinds_; }

    // Layout drivers only: called by the layout pass once this object's rectangle is placed
    // (localRect is in its own units, pivot at the origin) and before its children are, so the
    // driver can set its children's rect transform fields.
    virtual void OnLayout(const Rect& localRect) { (void)localRect; }

  protected:
    explicit UIBehaviour(unsigned kinds = 0) : kinds_(kinds) {}

  private:
    unsigned kinds_;
};

}  // namespace pk
