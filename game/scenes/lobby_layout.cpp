#include "game/scenes/lobby_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace pk::game {

float GridContentHeight(const GridLayoutGroup& grid, float width) {
    int cells = 0;
    for (GameObject* child : grid.gameObject()->children())
        if (child->activeSelf() && child->GetComponent<RectTransform>()) ++cells;
    // Without this exit, zero rows would subtract one spacing from the padding.
    if (cells == 0) return float(grid.padding.vertical());
    // One spacing is added because n columns have only n - 1 gaps. Width 780 with cells of 240 and
    // gaps of 30 gives 810 / 270 = 3 columns; seven cells then take three rows.
    float across = width - float(grid.padding.horizontal()) + grid.spacing.x;
    int columns = std::max(1, int(std::floor(across / (grid.cellSize.x + grid.spacing.x))));
    if (grid.constraint == GridLayoutGroup::Constraint::FixedColumnCount)
        columns = std::max(1, grid.constraintCount);
    int rows = (cells + columns - 1) / columns;
    return float(grid.padding.vertical()) + float(rows) * grid.cellSize.y +
           float(rows - 1) * grid.spacing.y;
}

void StackLayout::LateUpdate() {
    auto* own = GetComponent<RectTransform>();
    if (!own) return;
    float width = own->rect().width;
    float y = padding;
    for (GameObject* child : gameObject()->children()) {
        auto* rt = child->GetComponent<RectTransform>();
        if (!rt || !child->activeSelf()) continue;
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 1};
        // The child is anchored to both sides, so its real width is the parent's plus sizeDelta.x,
        // which is negative for an inset.
        if (auto* grid = child->GetComponent<GridLayoutGroup>())
            rt->sizeDelta.y = GridContentHeight(*grid, width + rt->sizeDelta.x);
        rt->anchoredPosition.y = -y;
        y += rt->sizeDelta.y + spacing;
    }
    // The last child added a spacing with nothing after it. Padding 20, spacing 10 and heights 100
    // and 50 bring y to 190, and the total to 200.
    own->sizeDelta.y = y - spacing + padding;
}

void FitGridColumns::LateUpdate() {
    auto* grid = GetComponent<GridLayoutGroup>();
    auto* rt = GetComponent<RectTransform>();
    if (!grid || !rt || columns < 1) return;
    float width =
        rt->rect().width - float(grid->padding.horizontal()) - grid->spacing.x * float(columns - 1);
    grid->cellSize.x = std::max(1.0f, width / float(columns));
}

void FitWidth::LateUpdate() {
    auto* rt = GetComponent<RectTransform>();
    GameObject* parent = gameObject()->parent();
    auto* prt = parent ? parent->GetComponent<RectTransform>() : nullptr;
    if (!rt || !prt) return;
    rt->sizeDelta.x = std::min(maxWidth, prt->rect().width - 2 * margin);
}

namespace {

// The largest size, from fontSize down to minSize, at which the label's text fits its width.
int FittingFontSize(const Text& label, int fontSize, int minSize) {
    auto* rt = label.GetComponent<RectTransform>();
    if (!rt) return fontSize;
    float width = rt->rect().width;
    float needed = Text::MeasureText(label.text, fontSize, 0, label.bold).x;
    if (needed <= width || needed <= 0) return fontSize;
    // Assumes width grows in proportion to size: 200 needed in 170 turns 40 into 34. At minSize
    // the text may still be too wide.
    int size = std::max(minSize, int(float(fontSize) * width / needed));
    // A font drawn on a pixel grid rounds its size, so check the guess and step down.
    while (size > minSize && Text::MeasureText(label.text, size, 0, label.bold).x > width)
        --size;
    return size;
}

}  // namespace

void BackingWhileText::LateUpdate() {
    if (text && backing) backing->SetEnabled(!text->text.empty());
}

void ShrinkToFit::LateUpdate() {
    if (!label_) label_ = GetComponent<Text>();
    if (Text* label = label_.get()) label->fontSize = FittingFontSize(*label, fontSize, minSize);
}

void ShrinkTogether::LateUpdate() {
    int size = fontSize;
    for (const Ref<Text>& label : labels)
        if (label) size = std::min(size, FittingFontSize(*label, fontSize, minSize));
    // A second pass, since the common size is known only after every label has been measured.
    for (const Ref<Text>& label : labels)
        if (label) label->fontSize = size;
}

void WidthOfText::LateUpdate() {
    auto* rt = GetComponent<RectTransform>();
    if (rt && text) rt->sizeDelta.x = text->PreferredSize().x + extra;
}

void FitHeightToGrid::LateUpdate() {
    auto* rt = GetComponent<RectTransform>();
    auto* gridRect = grid ? grid->GetComponent<RectTransform>() : nullptr;
    if (!rt || !gridRect) return;
    rt->sizeDelta.y = GridContentHeight(*grid, gridRect->rect().width) + extra;
}

// Compares anchored positions directly, so both rectangles need the same parent, vertical anchor
// and top pivot.
void SitAbove::LateUpdate() {
    auto* rt = GetComponent<RectTransform>();
    if (!rt || !below) return;
    rt->anchoredPosition.y = below->anchoredPosition.y + gap;
}

}  // namespace pk::game
