// The lobby's unit page: the formation's eight slots over the owned units, and the unit detail
// panel with its stats, level-up, upgrade and placing controls.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/art.h"
#include "game/content/unit_kinds.h"
#include "game/data/data_controller.h"
#include "game/data/game_types.h"
#include "game/lobby/dynamic_grid.h"
#include "game/lobby/scroll_script.h"
#include "game/lobby/selected_unit_cell_script.h"
#include "game/lobby/unit_menu.h"
#include "game/scenes/lobby_layout.h"
#include "game/scenes/lobby_parts.h"
#include "game/scenes/lobby_ui_parts.h"

namespace pk::game {

using namespace lobby_ui;

namespace {

// Shared by the formation caption and the selection hint, which lie on the same row at opposite
// ends.
constexpr float kCaptionHeight = 60;

// A cell's badges follow its unit: the level only when it holds one, a star for each tier,
// and a formation slot lights up while it waits for the unit being placed.
constexpr float kStarSize = 26;

class CellLook : public Component {
  public:
    Ref<UnitCellScript> cell;
    Ref<GameObject> badge;
    std::vector<Ref<GameObject>> stars;
    Ref<GameObject> light;

  protected:
    void LateUpdate() override {
        if (!cell) return;
        if (badge) badge->SetActive(cell->unitNum != 0);
        // The stars shown stand in the middle of the row, however many.
        const int shown = cell->unitNum != 0 ? std::min(cell->tier, int(stars.size())) : 0;
        for (int i = 0; i < int(stars.size()); ++i) {
            GameObject* star = stars[i].get();
            if (!star) continue;
            star->SetActive(i < shown);
            if (auto* rt = star->GetComponent<RectTransform>())
                rt->anchoredPosition.x = (float(i) - float(shown - 1) / 2) * (kStarSize + 2);
        }
        if (light && cell->button) light->SetActive(cell->button->interactable);
    }
};

constexpr float kBadgeHeight = 44;

// The cell's look: a card with the portrait, the name below, the level in the upper-left
// corner with the full-level marker under it (a narrow cell has no room for both on one row),
// and the tier's stars along the portrait's foot. Its size comes from the grid.
template <class Cell>
Cell* MakeCell(Engine& e, GameObject* grid, const std::string& name, bool slot) {
    const GameArt& art = Art();
    GameObject* o = Box(e, name, grid, Fill());
    Image* face = Picture(o, slot ? art.panelInset : art.card, Color::Hex(0x6e6a80), true);
    auto* cell = o->AddComponent<Cell>();
    Button* button = TintButton(o, face, kUiClick, nullptr);
    cell->button = button;
    cell->unitPortrait =
        Icon(e, "Portrait", o, nullptr, {{0, 0.24f}, {1, 1}, {0.5f, 0.5f}, {0, -4}, {-24, -28}});
    cell->nameText = Label(e, "Name", o, {{0, 0}, {1, 0.24f}, {0.5f, 0.5f}, {0, 4}, {-8, 0}}, "",
                           30, kInk, TextAnchor::MiddleCenter, true);
    GameObject* badge =
        Box(e, "Level", o, {{0, 1}, {0.62f, 1}, {0, 1}, {6, -6}, {-6, kBadgeHeight}});
    Picture(badge, nullptr, Color::Hex(0x1a1022, 0.8f));
    // "Lv" keeps its width however narrow the cell; the number takes the rest.
    Label(e, "Lv", badge, At({0, 0.5f}, {0, 0.5f}, {4, 0}, {30, 44}), "Lv", 24, kMuted,
          TextAnchor::MiddleLeft);
    cell->levelText =
        Label(e, "Value", badge, Fill(34, 0, 2, 0), "1", 30, kInk, TextAnchor::MiddleCenter, true);
    GameObject* full = Box(e, "Max", o, At({0, 1}, {0, 1}, {6, -10 - kBadgeHeight}, {86, 36}));
    Picture(full, nullptr, Color::Hex(0xdca02a));
    Label(e, "Label", full, Fill(), "MAX", 26, Color::Hex(0x2a2434), TextAnchor::MiddleCenter,
          true);
    full->SetActive(false);
    cell->fullLevelImage = full;
    GameObject* starRow =
        Box(e, "Stars", o, {{0, 0.24f}, {1, 0.24f}, {0.5f, 0}, {0, 6}, {-24, kStarSize}});
    auto* look = o->AddComponent<CellLook>();
    look->cell = cell;
    look->badge = badge;
    for (int i = 0; i < kMaxTier; ++i) {
        Vec2 at{(float(i) - (kMaxTier - 1) / 2.0f) * (kStarSize + 2), 0};
        look->stars.push_back(Icon(e, "Star " + std::to_string(i), starRow, art.iconStar,
                                   At({0.5f, 0.5f}, at, {kStarSize, kStarSize}))
                                  ->gameObject());
    }
    if (slot) {
        GameObject* light = Box(e, "Light", o, Fill());
        Picture(light, nullptr, Color::Hex(0xf8e070, 0.28f));
        light->SetActive(false);
        look->light = light;
        // Not dimmed while it cannot be pressed: that is its normal state.
        button->colors.disabledColor = Color::White();
    }
    return cell;
}

// While selection mode waits for a slot, a bar in place of the tab bar (whose tabs do nothing
// meanwhile) names the unit being placed, with its portrait, and offers to give up.
class SelectionBanner : public Component {
  public:
    Ref<UnitMenu> menu;
    Ref<GameObject> bar;
    Ref<GameObject> tabBar;
    Ref<Image> portrait;
    Ref<Text> unitName;

  protected:
    void LateUpdate() override {
        if (!menu || !bar) return;
        bool shown = menu->selecting();
        if (bar->activeSelf() != shown) bar->SetActive(shown);
        if (tabBar && tabBar->activeSelf() == shown) tabBar->SetActive(!shown);
        DataController* data = DataController::Instance.get();
        int u = menu->selectUnitNum;
        if (!shown || !data || u < 1 || u > int(data->UnitName.size())) return;
        if (unitName) unitName->text = data->UnitName[size_t(u - 1)];
        if (portrait && u <= int(data->UnitPortrait.size())) {
            portrait->sprite = data->UnitPortrait[size_t(u - 1)];
            portrait->color = Color::White();
        }
    }
};

// A caption over a grid starts where the grid's cells do, also on a screen wider than the
// cells grow for.
class AlignWithCells : public Component {
  public:
    float margin = 30;

  protected:
    void LateUpdate() override {
        auto* rt = GetComponent<RectTransform>();
        GameObject* page = gameObject()->parent();
        auto* pageRect = page ? page->GetComponent<RectTransform>() : nullptr;
        if (!rt || !pageRect) return;
        float spare = std::max(0.0f, pageRect->rect().width - UnitMenu::kWidestLayout);
        rt->sizeDelta.x = -2 * (spare / 2 + margin);
    }
};

constexpr float kBannerHeight = 190;  // as high as the tab bar it covers

void BuildSelectionBanner(Engine& e, LobbyParts& parts, UnitMenu* menu) {
    const GameArt& art = Art();
    GameObject* root = Box(e, "Selection Banner", parts.canvas,
                           {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, kBannerHeight}});
    GameObject* bar = Box(e, "Bar", root, Fill());
    Picture(bar, art.panelDark, Color::Hex(0x2a2434), true);
    GameObject* frame = Box(e, "Frame", bar, At({0, 0.5f}, {0, 0.5f}, {24, 0}, {150, 150}));
    Picture(frame, art.card, Color::Hex(0x6e6a80));
    Image* portrait =
        Icon(e, "Portrait", bar, nullptr, At({0, 0.5f}, {0, 0.5f}, {36, 0}, {126, 126}));
    Text* name =
        Label(e, "Unit Name", bar, {{0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {-20, -6}, {-440, -12}}, "",
              48, kGoldInk, TextAnchor::MiddleLeft, true);
    name->gameObject()->AddComponent<ShrinkToFit>()->fontSize = 48;
    Text* hint = Label(e, "Hint", bar, {{0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {-20, 6}, {-440, -12}},
                       "배치할 칸을 고르세요", 38, kInk, TextAnchor::MiddleLeft);
    hint->gameObject()->AddComponent<ShrinkToFit>()->fontSize = 38;
    Ref<UnitMenu> target = menu;
    Button* cancel =
        MakeButton(e, "Cancel Button", bar, At({1, 0.5f}, {1, 0.5f}, {-24, 0}, {220, 120}), false,
                   kUiClick, [target] {
                       if (target) target->EndSelection();
                   });
    Label(e, "Label", cancel->gameObject(), Fill(), "취소", 48, kInk, TextAnchor::MiddleCenter,
          true);
    auto* banner = root->AddComponent<SelectionBanner>();
    banner->menu = menu;
    banner->bar = bar;
    if (!parts.tabs.empty()) banner->tabBar = parts.tabs[0]->gameObject()->parent();
    banner->portrait = portrait;
    banner->unitName = name;
    bar->SetActive(false);
}

// Ties a caption to the UnitMenu member that will hold its value label, so one loop can build
// every row and hand the menu its references.
struct StatLine {
    const char* caption;
    Ref<Text> UnitMenu::*field;
};
// The cells are created in this order under the grid. A new entry adds a cell without further
// code, but the stats area keeps its fixed height of 560.
constexpr StatLine kStatLines[] = {
    {"레벨", &UnitMenu::levelText},
    {"보유", &UnitMenu::numberOfUnitText},
    {"공격력", &UnitMenu::attackDamageText},
    {"사거리", &UnitMenu::attackRangeText},
    {"체력", &UnitMenu::hpText},
    {"공격 속도", &UnitMenu::attackSpeedText},
    {"이동 속도", &UnitMenu::moveSpeedText},
    {"비용", &UnitMenu::costText},
};

// Builds the hidden detail panel and stores in the menu the portrait, texts, stars, grid and
// buttons it works with. Returns the overlay, which is also the menu's unitStatus.
GameObject* BuildDetail(Engine& e, LobbyParts& parts, UnitMenu* menu) {
    const GameArt& art = Art();
    GameObject* overlay = Overlay(e, "Unit Status", parts.overlays);
    GameObject* box = DialogBox(e, overlay, 940, 1500);
    Ref<GameObject> panel = overlay;
    CloseButton(e, box, overlay);

    GameObject* frame =
        Box(e, "Portrait Frame", box, At({0.5f, 1}, {0.5f, 1}, {0, -60}, {300, 300}));
    Picture(frame, art.card, Color::Hex(0x6e6a80));
    menu->unitPortrait = Icon(e, "Portrait", frame, nullptr, Fill(24, 24, 24, 24));
    menu->unitNameText = Label(e, "Name", box, At({0.5f, 1}, {0, -410}, {700, 90}), "", 64, kInk,
                               TextAnchor::MiddleCenter, true);
    GameObject* stars = Box(e, "Stars", box, At({0.5f, 1}, {0, -490}, {400, 70}));
    for (int i = 0; i < 5; ++i) {
        // Centres the row on the middle star: x runs -144, -72, 0, 72, 144, and stars 64 wide
        // leave gaps of 8.
        Vec2 at{(float(i) - 2) * 72, 0};
        Icon(e, "Empty " + std::to_string(i), stars, art.iconStarEmpty,
             At({0.5f, 0.5f}, at, {64, 64}));
        // The full star covers an empty one at the same spot. The menu gets just the full one, so
        // turning it off leaves the empty star in view.
        menu->statStar[i] = Icon(e, "Star " + std::to_string(i), stars, art.iconStar,
                                 At({0.5f, 0.5f}, at, {64, 64}))
                                ->gameObject();
    }

    // Eight stat cells, fitted into the panel by the adaptive grid each time it opens.
    GameObject* stats = Box(e, "Stats", box, At({0.5f, 1}, {0.5f, 1}, {0, -550}, {840, 560}));
    auto* grid = stats->AddComponent<GridLayoutGroup>();
    grid->padding = {10, 10, 10, 10};
    grid->spacing = {16, 16};
    grid->childAlignment = TextAnchor::UpperCenter;
    auto* dynamic = stats->AddComponent<DynamicGrid>();
    dynamic->canvas = parts.canvasRect;
    menu->dynamicGrid = dynamic;
    for (const StatLine& line : kStatLines) {
        GameObject* cell = Box(e, line.caption, stats, Fill());
        Picture(cell, art.panelInset, Color::Hex(0x2a2434));
        Label(e, "Caption", cell, Fill(20, 0, 0, 0), line.caption, 36, kMuted,
              TextAnchor::MiddleLeft);
        // Writes through the member pointer: for the first row this sets menu->levelText.
        menu->*line.field =
            Label(e, "Value", cell, Fill(0, 0, 20, 0), "", 42, kInk, TextAnchor::MiddleRight, true);
    }

    // The button listeners copy this Ref and test it at each press instead of holding a bare
    // pointer to the menu.
    Ref<UnitMenu> target = menu;
    // Level-up: the price first (the label the menu fills), then the caption.
    // The two action buttons share the panel's width with the placing control.
    const Place left{{0.05f, 0}, {0.485f, 0}, {0.5f, 0}, {0, 60}, {0, 190}};
    // Widths come from the anchors, as the size adds 0. In a box 800 wide the left button spans 40
    // to 388 and the right one 412 to 760, a gap of 24.
    const Place right{{0.515f, 0}, {0.95f, 0}, {0.5f, 0}, {0, 60}, {0, 190}};
    Button* levelUp = MakeButton(e, "Level Up Button", box, left, true, kUiConfirm, [target] {
        if (target) target->LevelUPButton();
    });
    // The coin just left of the number, the pair about the button's middle.
    GameObject* price = Box(e, "Price", levelUp->gameObject(), At({0.5f, 0}, {0, 28}, {210, 56}));
    auto* pair = price->AddComponent<WidthOfText>();
    pair->text =
        Label(e, "Price", price, Fill(62, 0, 0, 0), "", 42, kGoldInk, TextAnchor::MiddleLeft, true);
    // Must equal the left inset of the price label: the coin's 52 plus a gap of 10. A different
    // value would put the pair off centre.
    pair->extra = 62;
    Icon(e, "Gold", price, art.iconGold, At({0, 0.5f}, {0, 0.5f}, {0, 0}, {52, 52}));
    Label(e, "Caption", levelUp->gameObject(), At({0.5f, 1}, {0, -46}, {340, 56}), "레벨 업", 46,
          kInk, TextAnchor::MiddleCenter, true);
    menu->levelUpButton = levelUp->gameObject();

    // Takes the same place as the level-up button and starts hidden. The two must not be shown
    // together, or one would cover the other.
    Button* upgrade = MakeButton(e, "Upgrade Button", box, left, true, kUiConfirm, [target] {
        if (target) target->UpgradeButton();
    });
    Text* upgradeText = Label(e, "Label", upgrade->gameObject(), Fill(), "", 44, kInk,
                              TextAnchor::MiddleCenter, true);
    upgradeText->lineSpacing = 1.15f;
    upgrade->gameObject()->SetActive(false);
    menu->upgradeButton = upgrade->gameObject();

    Button* place = MakeButton(e, "Selection Button", box, right, false, kUiClick, [target] {
        if (target) target->UnitSelection();
    });
    Label(e, "Label", place->gameObject(), Fill(), "편성하기", 50, kInk, TextAnchor::MiddleCenter,
          true);
    menu->unitStatus = overlay;
    return overlay;
}

// Four cells to a row, centred: on a screen wider than 9:16 the cells stop growing.
GameObject* Grid(Engine& e, GameObject* page, const char* name) {
    GameObject* o = Box(e, name, page, TopRow(0, 600));
    auto* grid = o->AddComponent<GridLayoutGroup>();
    grid->childAlignment = TextAnchor::UpperCenter;
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 4;
    return o;
}

}  // namespace

void BuildUnitPage(Engine& e, LobbyParts& parts) {
    GameObject* page = parts.pageContent[2];
    auto* menu = page->AddComponent<UnitMenu>();
    parts.unitMenu = menu;
    menu->canvasRect = parts.canvasRect;
    menu->scrollbar = parts.pageViews[2]->verticalScrollbar;
    menu->verticalScrollScript = parts.pageViews[2];
    menu->horizontalScrollScript = parts.pagedView;
    menu->tapButton.assign(parts.tabs.begin(), parts.tabs.end());

    GameObject* formation = Grid(e, page, "Selected Grid");
    menu->SelectedGridLayout = formation->GetComponent<GridLayoutGroup>();
    Label(e, "Caption", page, TopRow(0, kCaptionHeight, 30), "편성", 40, kGoldInk,
          TextAnchor::MiddleLeft, true)
        ->gameObject()
        ->AddComponent<AlignWithCells>();
    for (int i = 0; i < kFormationSlots; ++i) {
        auto* slot =
            MakeCell<SelectedUnitCellScript>(e, formation, "Slot " + std::to_string(i), true);
        slot->identificationNum = i;
        menu->SelectedUnitList.push_back(slot);
    }

    GameObject* owned = Grid(e, page, "Have Grid");
    menu->HaveGridLayout = owned->GetComponent<GridLayoutGroup>();
    Text* caption = Label(e, "Owned Caption", page,
                          {{0, 1}, {1, 1}, {0.5f, 0}, {0, 0}, {-60, UnitMenu::kPageExtra}},
                          "보유 유닛", 44, kGoldInk, TextAnchor::LowerLeft, true);
    caption->gameObject()->AddComponent<SitAbove>()->below = owned->GetComponent<RectTransform>();
    caption->gameObject()->AddComponent<AlignWithCells>();
    for (int i = 0; i < kUnitKindCount; ++i)
        menu->HaveUnitList.push_back(
            MakeCell<UnitCellScript>(e, owned, "Unit " + std::to_string(i), false));

    BuildSelectionBanner(e, parts, menu);
    parts.panels.push_back(BuildDetail(e, parts, menu));
}

}  // namespace pk::game
