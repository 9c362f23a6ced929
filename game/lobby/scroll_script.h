#pragma once
// A page's vertical scroll view inside the lobby's paged view. A gesture whose first movement
// is more sideways than up or down belongs to the paged view: this view hands it every drag
// event of the gesture; any other gesture it scrolls itself. The direction is decided once, at
// the start of the gesture (a tie stays here), and for each finger on its own: a second finger
// swiping sideways never takes over the first one's scrolling.
#include "engine/core/handle.h"
#include "engine/ui/scroll_rect.h"

namespace pk::game {

class NestedScrollManager;

class ScrollScript : public ScrollRect {
  public:
    static constexpr const char* kParentTag = "ParentScrollView";

    // A gesture of this view is being handed to the paged view.
    bool forParent = false;
    Ref<NestedScrollManager> NM;
    Ref<ScrollRect> parentScrollRect;

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

  protected:
    void Start() override;
    void OnDisable() override;

  private:
    bool HandedOver(const PointerEventData& e) const {
        return forParent && e.pointerId == parentFinger_;
    }
    int parentFinger_ = 0;  // the finger whose gesture is handed over while forParent
};

}  // namespace pk::game
