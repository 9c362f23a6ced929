/*
 * Arranges the active children in equal cells. The column and row limits come from the constraint
 * or the available room, the block of cells really used is aligned inside the padding, and each
 * child's anchors, size and position are then overwritten. Positions are worked out rightwards and
 * downwards from the top-left corner; SetChildAlongAxis turns them into anchored positions.
 */
#include "engine/ui/grid_layout_group.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace pk {

namespace {

// Places a child along one axis, measured from the grid's left (x) or top (y) edge.
void SetChildAlongAxis(RectTransform* child, int axis, float position, float size) {
    if (axis == 0) {
        child->anchorMin.x = child->anchorMax.x = 0;
        child->sizeDelta.x = size;
        child->anchoredPosition.x = position + size * child->pivot.x;
    } else {
        // Positions run down while y runs up, hence the minus signs: position 10, size 100 and
        // pivot.y 0.5 give -60.
        child->anchorMin.y = child->anchorMax.y = 1;
        child->sizeDelta.y = size;
        child->anchoredPosition.y = -position - size * (1 - child->pivot.y);
    }
}

}  // namespace

void GridLayoutGroup::OnLayout(const Rect& localRect) {
    std::vector<RectTransform*> cells;
    for (GameObject* child : gameObject()->children())
        if (child->activeSelf() && !child->destroyPending())
            if (auto* rt = child->GetComponent<RectTransform>()) cells.push_back(rt);
    // The clamps below need count to be at least 1, as their upper bound may not be less than the
    // lower.
    if (cells.empty()) return;
    const int count = int(cells.size());

    int cellsX = 1, cellsY = 1;
    if (constraint == Constraint::FixedColumnCount) {
        cellsX = std::max(1, constraintCount);
        // Rounds up, so 7 children in 3 columns take 3 rows.
        cellsY = (count + cellsX - 1) / cellsX;
    } else if (constraint == Constraint::FixedRowCount) {
        cellsY = std::max(1, constraintCount);
        cellsX = (count + cellsY - 1) / cellsY;
    } else {
        auto fit = [](float space, float cell, float gap) {
            if (cell + gap <= 0) return INT_MAX;
            // n cells have n - 1 gaps, so one gap is added to the space: 320 wide with cells of
            // 100 and gaps of 10 gives 330 / 110 = 3. The 0.001 keeps rounding from losing a cell
            // that fits exactly.
            return std::max(1, int(std::floor((space + gap + 0.001f) / (cell + gap))));
        };
        cellsX = fit(localRect.width - padding.horizontal(), cellSize.x, spacing.x);
        cellsY = fit(localRect.height - padding.vertical(), cellSize.y, spacing.y);
    }

    // Relies on the order of Corner: odd values are on the right, 2 and above at the bottom.
    const int cornerX = int(startCorner) % 2;
    const int cornerY = int(startCorner) / 2;
    int perMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perMainAxis = cellsX;
        // Only the cells in use count for alignment: 2 children with room for 5 columns make a
        // block 2 wide.
        actualX = std::clamp(cellsX, 1, count);
        actualY = std::clamp(cellsY, 1, (count + perMainAxis - 1) / perMainAxis);
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, count);
        actualX = std::clamp(cellsX, 1, (count + perMainAxis - 1) / perMainAxis);
    }

    Vec2 required{actualX * cellSize.x + (actualX - 1) * spacing.x,
                  actualY * cellSize.y + (actualY - 1) * spacing.y};
    // Leftover space is shared out by the child alignment.
    int alignment = int(childAlignment);
    float startX = padding.left + (localRect.width - required.x - padding.horizontal()) *
                                      float(alignment % 3) * 0.5f;
    float startY = padding.top + (localRect.height - required.y - padding.vertical()) *
                                     float(alignment / 3) * 0.5f;

    for (int i = 0; i < count; ++i) {
        int x, y;
        if (startAxis == Axis::Horizontal) {
            x = i % perMainAxis;
            y = i / perMainAxis;
        } else {
            x = i / perMainAxis;
            y = i % perMainAxis;
        }
        // Mirrors within the used block, so with actualX 3 column 0 becomes 2.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        // Otherwise PivotPositionIn would return the position set by code and ignore the
        // anchoredPosition written next.
        cells[i]->DiscardCodePlacement();
        SetChildAlongAxis(cells[i], 0, startX + (cellSize.x + spacing.x) * x, cellSize.x);
        SetChildAlongAxis(cells[i], 1, startY + (cellSize.y + spacing.y) * y, cellSize.y);
    }
}

}  // namespace pk
