#pragma once
// The lobby's paged view: three pages side by side in one horizontal scroll view that snaps to
// whole pages, three tab buttons, a sliding tab indicator. It sits on the same object as the
// paged view's scroll view, tagged "ParentScrollView", and gets that view's drag events too.
//
// Without a drag the scroll bar eases toward the selected page by 0.35 of the remaining way
// every frame; tab icons ease by 0.25. Both are shares per frame, not per second, as the
// game's hand-written animations are. A drag ends on the page under the bar when it went past
// half a page, else a last movement of more than 8 pixels turns one page (a flick). One finger
// drags the pages at a time; a drag under way ends when the view is hidden.
#include <array>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"

namespace pk::game {

class NestedScrollManager : public Component,
                            public IBeginDragHandler,
                            public IDragHandler,
                            public IEndDragHandler {
  public:
    static constexpr int SIZE = 3;
    static constexpr float kBarEase = 0.35f;
    static constexpr float kIconEase = 0.25f;
    static constexpr float kFlickPixels = 8;
    static constexpr float kPageHeightDelta = 650;
    static constexpr float kTabHeight = 100;
    static constexpr float kIconRise = 60;
    static constexpr float kIconScale = 1.2f;

    // Scene-set.
    Ref<Scrollbar> scrollbar;  // value 0 shows page 0, 0.5 page 1, 1 page 2
    Ref<RectTransform> contentTransform;
    std::array<Ref<RectTransform>, SIZE> childrenTransform;
    Ref<RectTransform> canvasRect;
    Ref<Slider> tabSlider;
    std::array<Ref<RectTransform>, SIZE> buttonRect;
    Ref<RectTransform> tabRect;
    Ref<RectTransform> tabSlideArea;
    std::array<Ref<RectTransform>, SIZE> BtnImageRect;

    std::array<float, SIZE> pos{};
    float distance = 0;
    float curPos = 0;
    float targetPos = 0;
    bool isDrag = false;
    int targetIndex = 0;
    float widthSize = 0;

    void TabClick(int n);
    // Selects the page whose half-page band holds the bar and returns its position; outside
    // every band (exactly on a border too) the selected page stays.
    float SetPos();

    void OnBeginDrag(PointerEventData& e) override;
    // Also called by a page's scroll view for a gesture it hands over.
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

  protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    // Pages and tabs sized from the canvas width; again whenever that width changes (a resized
    // window, a turned phone).
    void FitWidth();
    void LineUpTabs();
    bool PagingLocked() const;

    // The last movement of the drag, and the frame it came in: a finger lifts without moving,
    // so the flick is the movement of the frame just before the release.
    float lastDragDx_ = 0;
    int lastDragFrame_ = -10;
    int dragFinger_ = -1;  // the finger dragging the pages, -1 when none
};

}  // namespace pk::game
