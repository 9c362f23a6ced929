// The lobby's paged view: three pages side by side, the tab bar under them and the indicator.
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "game/content/art.h"
#include "game/lobby/nested_scroll_manager.h"
#include "game/lobby/scroll_script.h"
#include "game/scenes/lobby_parts.h"
#include "game/scenes/lobby_ui_parts.h"

namespace pk::game {

using namespace lobby_ui;

namespace {

// The view starts right under the top bar, so this has to stay equal to kBarHeight in
// lobby_top_bar.cpp, also 150; a difference leaves a gap or an overlap between the two.
constexpr float kTopBarHeight = 150;
constexpr float kTabBarHeight = 190;
constexpr float kTabBottom = 30;
constexpr float kIndicatorHeight = 12;
constexpr float kTabIconSize = 84;

// A page's bar shows only while the page is longer than the screen.
class BarShownWhenNeeded : public Component {
  public:
    Ref<Scrollbar> bar;
    Ref<Image> handle;

  protected:
    // The bar's size is the visible share of the content: a page showing three quarters of it has
    // 0.75 and the handle is drawn. The limit is a little under 1 so that rounding can't keep the
    // handle on a page that fits. Just the image is switched, so this component keeps running and
    // can show it again.
    void LateUpdate() override {
        if (bar && handle) handle->SetEnabled(bar->size() < 0.999f);
    }
};

// A page: a vertical scroll view over its own content, clipped to the page, with a thin bar
// on its right edge.
ScrollScript* MakePage(Engine& e, GameObject* content, int index, GameObject*& pageContent) {
    // The centre of the page's share of the content: with three pages 0.167, 0.5 and 0.833. Both
    // horizontal anchors lie on that point, so the 1080 below is the page's own width and not an
    // addition to the anchored span.
    const float at = (float(index) + 0.5f) / NestedScrollManager::SIZE;
    GameObject* page = Box(
        e, "Page " + std::to_string(index), content,
        {{at, 0}, {at, 1}, {0.5f, 0.5f}, {0, 0}, {1080, NestedScrollManager::kPageHeightDelta}});
    page->AddComponent<RectMask>();
    // Pointers anywhere on the page reach its scroll view, also between the controls.
    Picture(page, nullptr, Color::Clear(), true);

    // Eight wide, 4 in from the page's right edge, and 24 shorter than the page, which leaves 12
    // free at each end.
    GameObject* bar = Box(e, "Scrollbar", page, {{1, 0}, {1, 1}, {1, 0.5f}, {-4, 0}, {8, -24}});
    GameObject* handle = Box(e, "Handle", bar, Fill());
    Image* handleImage = Picture(handle, nullptr, Color::Hex(0x9c9aae, 0.45f));
    auto* scrollbar = bar->AddComponent<Scrollbar>();
    auto* shown = bar->AddComponent<BarShownWhenNeeded>();
    shown->bar = scrollbar;
    shown->handle = handleImage;
    scrollbar->direction = Scrollbar::Direction::BottomToTop;
    scrollbar->handleRect = handle->GetComponent<RectTransform>();
    // The bar displays the position and takes no drags; without a transition, being not
    // interactable doesn't change the handle's colour.
    scrollbar->interactable = false;
    scrollbar->transition = Selectable::Transition::None;

    // Hung from the page's top with the pivot there too, so a change of height moves the lower
    // edge and the first rows stay in place.
    pageContent = Box(e, "Content", page, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1580}});
    // The bar was made first; moving the content before it makes the bar draw over the page's
    // controls.
    pageContent->SetAsFirstSibling();
    auto* view = page->AddComponent<ScrollScript>();
    view->content = pageContent->GetComponent<RectTransform>();
    view->horizontal = false;
    view->vertical = true;
    view->verticalScrollbar = scrollbar;
    return view;
}

}  // namespace

// Needs parts.canvas and parts.canvasRect. Fills pages, pagedView, pageViews, pageContent and
// tabs, so it has to run before the page builders, which put their controls into pageContent.
void BuildPagedView(Engine& e, LobbyParts& parts) {
    const GameArt& art = Art();
    // The margins leave the tab bar free below and the top bar above: on a canvas 1920 high, 1920
    // - 190 - 150 = 1580, the height each page's content starts with.
    GameObject* paged =
        Box(e, "Paged View", parts.canvas, Fill(0, kTabBarHeight, 0, kTopBarHeight));
    paged->tag = ScrollScript::kParentTag;
    paged->AddComponent<RectMask>();
    Picture(paged, nullptr, Color::Clear(), true);

    // Three canvas widths across; 650 shorter than the view, so that each page's size of
    // (canvas width, 650) beyond its anchors fills the view's height.
    GameObject* content = Box(e, "Content", paged,
                              {{0, 0},
                               {NestedScrollManager::SIZE, 1},
                               {0, 0.5f},
                               {0, 0},
                               {0, -NestedScrollManager::kPageHeightDelta}});
    // No height, picture or handle, so this bar is not seen. It carries the horizontal position as
    // a value that the scroll view and NestedScrollManager both hold.
    GameObject* barObject = Box(e, "Scrollbar", paged, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 0}});
    auto* bar = barObject->AddComponent<Scrollbar>();
    bar->interactable = false;
    bar->transition = Selectable::Transition::None;

    auto* view = paged->AddComponent<ScrollRect>();
    view->content = content->GetComponent<RectTransform>();
    view->horizontal = true;
    view->vertical = false;
    // Clamped stops a drag at the first and last page; without inertia the content doesn't glide
    // on after the finger lifts.
    view->movementType = ScrollRect::MovementType::Clamped;
    view->inertia = false;
    view->horizontalScrollbar = bar;
    auto* pages = paged->AddComponent<NestedScrollManager>();
    pages->scrollbar = bar;
    pages->contentTransform = content->GetComponent<RectTransform>();
    pages->canvasRect = parts.canvasRect;
    parts.pages = pages;
    parts.pagedView = view;

    // One index joins everything about a page: its content, view, rect, tab and tab rects. 0 is
    // the shop, 1 stage select and 2 the unit page, and the page builders rely on these numbers.
    for (int i = 0; i < NestedScrollManager::SIZE; ++i) {
        parts.pageViews[i] = MakePage(e, content, i, parts.pageContent[i]);
        pages->childrenTransform[i] = parts.pageViews[i]->GetComponent<RectTransform>();
    }

    // The tab bar: the indicator along its top edge, the three tabs standing on it.
    GameObject* tabBar =
        Box(e, "Tab Bar", parts.canvas, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, kTabBarHeight}});
    Picture(tabBar, art.panelDark, Color::Hex(0x2a2434), true);

    GameObject* indicator =
        Box(e, "Tab Indicator", tabBar, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, kIndicatorHeight}});
    Picture(indicator, nullptr, Color::Hex(0x1a1022));
    GameObject* slideArea = Box(e, "Handle Slide Area", indicator, Fill());
    // The handle's 432 and two tabs of 324 add up to 1080, the width a page starts with, so these
    // widths belong together.
    GameObject* handle = Box(e, "Handle", slideArea, {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {432, 0}});
    Picture(handle, nullptr, kGoldInk);
    auto* slider = indicator->AddComponent<Slider>();
    slider->handleRect = handle->GetComponent<RectTransform>();
    slider->interactable = false;
    slider->transition = Selectable::Transition::None;
    pages->tabSlider = slider;
    pages->tabRect = handle->GetComponent<RectTransform>();
    pages->tabSlideArea = slideArea->GetComponent<RectTransform>();

    // In page order, since a tab's place in this table is the number its click passes to TabClick.
    // The box picture is tested first because front() on an empty list is undefined.
    struct Tab {
        const char* name;
        const char* label;
        SpriteRef icon;
    } tabs[] = {
        {"Shop Tab", "상점", art.boxFrames.empty() ? nullptr : art.boxFrames.front()},
        {"Stage Tab", "스테이지", art.keep},
        {"Unit Tab", "유닛", art.UnitPortrait(1)},
    };
    Ref<NestedScrollManager> target = pages;
    for (int i = 0; i < NestedScrollManager::SIZE; ++i) {
        // All three are made at x 0, on top of one another; NestedScrollManager gets their rects
        // through buttonRect below.
        GameObject* tab =
            Box(e, tabs[i].name, tabBar,
                At({0, 0}, {0.5f, 0}, {0, kTabBottom}, {324, NestedScrollManager::kTabHeight}));
        Image* face = Picture(tab, art.tabOff, Color::Hex(0x464058), true);
        Button* button = TintButton(tab, face, kUiTab, [target, i] {
            if (target) target->TabClick(i);
        });
        // Child 0: the icon that rises when selected; child 1: the name, shown when selected.
        Image* icon = Icon(e, "Icon", tab, tabs[i].icon,
                           At({0.5f, 0.5f}, {0, 0}, {kTabIconSize, kTabIconSize}));
        Label(e, "Name", tab, At({0.5f, 0}, {0, 22}, {300, 40}), tabs[i].label, 34, kGoldInk,
              TextAnchor::MiddleCenter, true);
        pages->buttonRect[i] = tab->GetComponent<RectTransform>();
        pages->BtnImageRect[i] = icon->GetComponent<RectTransform>();
        parts.tabs.push_back(button);
    }
}

}  // namespace pk::game
