/*
 * Derives the grid's padding, cell width and gaps from one canvas-based unit.
 */
#include "game/lobby/custom_layout_script.h"

#include "engine/core/game_object.h"

namespace pk::game {

void CustomLayoutScript::Start() {
    layoutGroup = GetComponent<GridLayoutGroup>();
    if (!layoutGroup || !canvasRect) return;
    // A canvas 1160 wide gives 20: padding 60, cells 280 wide, gaps 50.
    widthSize = (canvasRect->rect().width - 80) / 54;
    int pad = int(3 * widthSize);
    layoutGroup->padding = {pad, pad, pad, pad};
    layoutGroup->cellSize = {14 * widthSize, kCellHeight};
    layoutGroup->spacing = {2.5f * widthSize, 2.5f * widthSize};
}

}  // namespace pk::game
