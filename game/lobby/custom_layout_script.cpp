#include "game/lobby/custom_layout_script.h"

#include "engine/core/game_object.h"

namespace pk::game {

void CustomLayoutScript::Start() {
    layoutGroup = GetComponent<GridLayoutGroup>();
    Fit();
}

void CustomLayoutScript::LateUpdate() {
    if (canvasRect && canvasRect->rect().width != fittedWidth_) Fit();
}

void CustomLayoutScript::Fit() {
    if (!layoutGroup || !canvasRect) return;
    fittedWidth_ = canvasRect->rect().width;
    widthSize = (fittedWidth_ - 80) / 54;
    int pad = int(3 * widthSize);
    layoutGroup->padding = {pad, pad, pad, pad};
    layoutGroup->cellSize = {14 * widthSize, kCellHeight};
    layoutGroup->spacing = {2.5f * widthSize, 2.5f * widthSize};
}

}  // namespace pk::game
