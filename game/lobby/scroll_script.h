#pragma once
// A page's vertical scroll view inside the lobby's paged view. A gesture whose first movement
// is more sideways than up or down belongs to the paged view: this view hands it every drag
// event of the gesture; any other gesture it scrolls itself. The direction is decided once, at
// the start of the gesture (a tie stays here).
#include "engine/core/handle.h"
#include "engine/ui/scroll_rect.h"

namespace pk::game {

class NestedScrollManager;

class ScrollScript : public ScrollRect {
  public:
    static constexpr const char* kParentTag = "ParentScrollView";

    bool forParent = false;
    Ref<NestedScrollManager> NM;
    Ref<ScrollRect> parentScrollRect;

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

  protected:
    void Start() override;
};

}  // namespace pk::game
