#pragma once
// Fits a number of cells into its grid's rectangle: rows from a minimum column count, held to
// a row limit, then as many columns as the cells need. The cells fill the grid's rectangle but
// never get wider than the canvas less 200 allows, nor taller than the grid's own
// anchor-relative height allows. The last fit is made again whenever the canvas width
// changes (a resized window, a turned phone).
#include <optional>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_transform.h"

namespace pk::game {

class DynamicGrid : public Component {
  public:
    static constexpr float kCanvasMargin = 200;

    float originWidth = 0;
    float originHeight = 0;
    Ref<RectTransform> canvas;  // scene-set
    Ref<RectTransform> parent;
    Ref<GridLayoutGroup> grid;

    void SetDynamicGrid(int cnt, int minColsInARow, int maxRow);

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    struct Fit {
        int cnt, minColsInARow, maxRow;
        float canvasWidth;
    };
    std::optional<Fit> fit_;
};

// The anchor-relative width of a rectangle; a root canvas counts with its full width.
float AnchorRelativeWidth(const RectTransform& rect);

}  // namespace pk::game
