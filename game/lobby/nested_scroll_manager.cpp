#include "game/lobby/nested_scroll_manager.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/scroll_rect.h"

namespace pk::game {

void NestedScrollManager::FitWidth() {
    widthSize = canvasRect ? canvasRect->rect().width : 0;
    for (auto& page : childrenTransform)
        if (page) page->sizeDelta = {widthSize, kPageHeightDelta};
    if (tabRect) tabRect->sizeDelta = {0.4f * widthSize, 0};
    if (tabSlideArea) tabSlideArea->SetOffsetMax({-0.4f * widthSize, 0});
}

void NestedScrollManager::Start() {
    FitWidth();
    distance = 0.5f;
    for (int i = 0; i < SIZE; ++i)
        pos[i] = distance * i;

    if (scrollbar) scrollbar->SetValue(pos[1]);
    if (auto* view = GetComponent<ScrollRect>())
        if (Scrollbar* bar = view->horizontalScrollbar.get(); bar && bar != scrollbar.get())
            bar->SetValue(pos[1]);
    TabClick(1);
    LineUpTabs();
}

void NestedScrollManager::TabClick(int n) {
    if (n < 0 || n >= SIZE) return;
    targetIndex = n;
    targetPos = pos[n];
}

float NestedScrollManager::SetPos() {
    float value = scrollbar ? scrollbar->value() : 0;
    for (int i = 0; i < SIZE; ++i)
        if (pos[i] - distance * 0.5f < value && value < pos[i] + distance * 0.5f) {
            targetIndex = i;
            return pos[i];
        }
    return pos[targetIndex];
}

void NestedScrollManager::Update() {
    if (canvasRect && canvasRect->rect().width != widthSize) {
        FitWidth();
        LineUpTabs();
    }
    if (!scrollbar) return;
    if (tabSlider) tabSlider->SetValue(scrollbar->value());

    if (!isDrag) {
        float value = scrollbar->value();
        scrollbar->SetValue(value + (targetPos - value) * kBarEase);
        LineUpTabs();
    }

    for (int i = 0; i < SIZE; ++i) {
        bool selected = i == targetIndex;
        if (RectTransform* icon = BtnImageRect[i].get()) {
            Vec2 goal = selected ? Vec2{0, kIconRise} : Vec2{0, 0};
            icon->anchoredPosition += (goal - icon->anchoredPosition) * kIconEase;
            Vec2 scaleGoal = selected ? Vec2{kIconScale, kIconScale} : Vec2{1, 1};
            GameObject* o = icon->gameObject();
            o->localScale += (scaleGoal - o->localScale) * kIconEase;
        }
        if (RectTransform* button = buttonRect[i].get()) {
            const auto& children = button->gameObject()->children();
            if (children.size() > 1) children[1]->SetActive(selected);
        }
    }
}

// Hidden in the middle of a drag (a panel over every canvas): shown again, the view eases to
// the page nearest the bar rather than wait for the end of a drag that went elsewhere.
void NestedScrollManager::OnDisable() {
    if (!isDrag && dragFinger_ < 0) return;
    isDrag = false;
    dragFinger_ = -1;
    targetPos = SetPos();
}

// Each tab button gets its width, the selected one 0.4 canvas widths and the others 0.3, and
// they stand side by side from the left edge.
void NestedScrollManager::LineUpTabs() {
    float x = 0;
    for (int i = 0; i < SIZE; ++i) {
        RectTransform* button = buttonRect[i].get();
        if (!button) continue;
        float width = (i == targetIndex ? 0.4f : 0.3f) * widthSize;
        button->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, width);
        button->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, kTabHeight);
        // The position is that of the pivot, so the part of the width left of it is added: x 300,
        // width 400 and pivot 0.5 give 500.
        button->anchoredPosition.x = x + width * button->pivot.x;
        x += width;
    }
}

// While the unit menu waits for a formation slot the paged view's scrolling is off, and a
// flick must not turn the page either.
bool NestedScrollManager::PagingLocked() const {
    auto* view = GetComponent<ScrollRect>();
    return view && !view->horizontal;
}

void NestedScrollManager::OnBeginDrag(PointerEventData& e) {
    if (dragFinger_ >= 0 && dragFinger_ != e.pointerId) return;
    curPos = SetPos();
}

void NestedScrollManager::OnDrag(PointerEventData& e) {
    if (PagingLocked()) return;
    if (dragFinger_ >= 0 && dragFinger_ != e.pointerId) return;
    dragFinger_ = e.pointerId;
    isDrag = true;
    if (e.delta.x != 0) {
        lastDragDx_ = e.delta.x;
        lastDragFrame_ = engine().time.frameCount;
    }
}

void NestedScrollManager::OnEndDrag(PointerEventData& e) {
    if (dragFinger_ >= 0 && dragFinger_ != e.pointerId) return;
    dragFinger_ = -1;
    isDrag = false;
    if (PagingLocked()) return;
    targetPos = SetPos();

    // A drag called off (its page hidden, a panel over it) lands where it is, without a flick.
    if (targetPos == curPos && !e.cancelled) {
        float dx = e.delta.x;
        if (dx == 0 && lastDragFrame_ >= engine().time.frameCount - 1) dx = lastDragDx_;
        if (dx > kFlickPixels && curPos - distance >= 0) {
            targetPos = curPos - distance;
            --targetIndex;
        } else if (dx < -kFlickPixels && curPos + distance <= 1.01f) {
            targetPos = curPos + distance;
            ++targetIndex;
        }
    }
    lastDragFrame_ = -10;

    if ((targetIndex == 0 || targetIndex == SIZE - 1) && targetPos != curPos)
        if (RectTransform* page = childrenTransform[targetIndex].get())
            if (auto* bar = page->gameObject()->GetComponentInChildren<Scrollbar>())
                bar->SetValue(1);
}

}  // namespace pk::game
