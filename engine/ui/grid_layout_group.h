#pragma once
// Lays out the active children (those with a RectTransform) in a grid of cellSize cells with
// spacing between them and padding inside this rectangle, filling rows (or columns) from
// startCorner. Changes to the fields or the children take effect at the next layout pass;
// each child's anchors, size and position are then set by the grid.
#include "engine/ui/ui_behaviour.h"

namespace pk {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

class GridLayoutGroup : public UIBehaviour {
  public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };  // fill rows first, or columns first
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    GridLayoutGroup() : UIBehaviour(kLayoutDriver) {}

    RectOffset padding;
    Vec2 cellSize{100, 100};
    Vec2 spacing;
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void OnLayout(const Rect& localRect) override;
};

}  // namespace pk
