#pragma once
// Sizes the grid on its object before its first frame, and again whenever the canvas width
// changes (a resized window, a turned phone), in units of the canvas width:
// (canvas width − 80) / 54. Two paddings of 3, three cells of 14 and two gaps of 2.5 take 53
// of the 54 units, so three cells fit in a row as wide as the canvas less 80; the cells are a
// fixed 533 high.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_transform.h"

namespace pk::game {

class CustomLayoutScript : public Component {
  public:
    static constexpr float kCellHeight = 533;

    Ref<RectTransform> panelRect;   // scene-set, not read by the layout
    Ref<RectTransform> canvasRect;  // scene-set
    Ref<GridLayoutGroup> layoutGroup;
    float widthSize = 0;

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    void Fit();
    float fittedWidth_ = -1;
};

}  // namespace pk::game
