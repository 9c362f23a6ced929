#pragma once
// Clips everything under its object to the object's rectangle, for drawing and for pointers
// (a scroll view's viewport). Drawing reads Graphic::clipRect.
#include "engine/ui/ui_behaviour.h"

namespace pk {

class RectMask : public UIBehaviour {
  public:
    RectMask() : UIBehaviour(kMask) {}
};

}  // namespace pk
