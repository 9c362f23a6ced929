#pragma once
// Layout helpers of the lobby's pages, whose widths follow the screen.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace pk::game {

// Stacks the active children of its object from the top down, each across the full width
// and as high as it is (a grid: as high as its cells need), and makes its object as high as
// the stack. Runs after the frame's updates, before the layout pass.
class StackLayout : public Component {
  public:
    float padding = 0;
    float spacing = 0;

  protected:
    void LateUpdate() override;
};

// Gives a grid's cells the width that fits `columns` of them across its rectangle.
class FitGridColumns : public Component {
  public:
    int columns = 1;

  protected:
    void LateUpdate() override;
};

// Keeps its object's top edge `gap` above another rectangle's top (a caption over a grid
// that moves).
class SitAbove : public Component {
  public:
    Ref<RectTransform> below;
    float gap = 0;

  protected:
    void LateUpdate() override;
};

// Keeps its object at most maxWidth wide and `margin` away from its parent's sides.
class FitWidth : public Component {
  public:
    float maxWidth = 0;
    float margin = 0;

  protected:
    void LateUpdate() override;
};

// Shows a line's backing only while the line has something to say.
class BackingWhileText : public Component {
  public:
    Ref<Text> text;
    Ref<Image> backing;

  protected:
    void LateUpdate() override;
};

// A one-line label that gets a smaller font, down to minSize, when its text is wider than its
// rectangle (a long display name); the rest is left to a mask above it.
class ShrinkToFit : public Component {
  public:
    static constexpr bool kOnlyLooks = true;
    int fontSize = 40;
    int minSize = 24;

  protected:
    void LateUpdate() override;

  private:
    Ref<Text> label_;  // on the same object, found at the first frame
};

// Labels side by side that read as one row (the amounts of a bar): one font size for all, the
// largest, down to minSize, at which each fits its rectangle.
class ShrinkTogether : public Component {
  public:
    static constexpr bool kOnlyLooks = true;
    std::vector<Ref<Text>> labels;
    int fontSize = 40;
    int minSize = 24;

  protected:
    void LateUpdate() override;
};

// Makes its object as wide as a one-line text inside it needs, plus `extra` (an icon beside
// it), so that the pair stays centred whatever the text's length.
class WidthOfText : public Component {
  public:
    Ref<Text> text;
    float extra = 0;

  protected:
    void LateUpdate() override;
};

// Makes its object as high as a grid inside it needs, plus `extra` (the parts above and below
// the grid), so that a dialog listing a few entries is not mostly empty.
class FitHeightToGrid : public Component {
  public:
    Ref<GridLayoutGroup> grid;
    float extra = 0;

  protected:
    void LateUpdate() override;
};

// Height a grid's active children need in its present width.
float GridContentHeight(const GridLayoutGroup& grid, float width);

}  // namespace pk::game
