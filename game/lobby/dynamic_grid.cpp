#include "game/lobby/dynamic_grid.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace pk::game {

float AnchorRelativeWidth(const RectTransform& rect) {
    if (auto* c = rect.GetComponent<Canvas>(); c && c->isRootCanvas()) return rect.rect().width;
    return rect.sizeDelta.x;
}

void DynamicGrid::Awake() {
    parent = GetComponent<RectTransform>();
    grid = GetComponent<GridLayoutGroup>();
}

void DynamicGrid::LateUpdate() {
    if (fit_ && canvas && canvas->rect().width != fit_->canvasWidth)
        SetDynamicGrid(fit_->cnt, fit_->minColsInARow, fit_->maxRow);
}

void DynamicGrid::SetDynamicGrid(int cnt, int minColsInARow, int maxRow) {
    if (!parent || !grid) return;
    fit_ = Fit{cnt, minColsInARow, maxRow, canvas ? canvas->rect().width : 0};
    originWidth = (canvas ? AnchorRelativeWidth(*canvas) : 0) - kCanvasMargin;
    originHeight = parent->sizeDelta.y;

    int rows = int(std::ceil(float(cnt) / float(minColsInARow)));
    rows = std::clamp(rows, 1, maxRow + 1);
    int cols = int(std::ceil(float(cnt) / float(rows)));

    const RectOffset& p = grid->padding;
    Vec2 s = grid->spacing;
    Rect r = parent->rect();
    float width = std::min(r.width - float(p.horizontal()) - s.x * float(cols - 1),
                           originWidth - (s.x * float(cols - 1) + float(p.horizontal())));
    float height = std::min(r.height - float(p.vertical()) - s.y * float(rows - 1),
                            originHeight - (s.y * float(rows - 1) + float(p.vertical())));
    grid->cellSize = {width / float(cols), height / float(rows)};
}

}  // namespace pk::game
