// The lobby's unit page: the formation's eight slots over the owned units, and the unit detail
// panel with its stats, level-up, upgrade and placing controls.
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/art.h"
#include "game/content/unit_kinds.h"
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

// A formation slot shows its level only when it holds a unit, and lights up while it waits
// for the unit being placed.
class SlotLook : public Component {
  public:
    // All three are set by MakeCell. This component sits on the cell itself, not on the badge or
    // the light, so hiding either of them does not stop it.
    Ref<UnitCellScript> cell;
    Ref<GameObject> badge;
    Ref<GameObject> light;

  protected:
    void LateUpdate() override {
        if (!cell) return;
        // A unitNum of 0 marks an empty slot.
        if (badge) badge->SetActive(cell->unitNum != 0);
        // The button's interactable flag doubles as the selection mode: the light follows it every
        // frame, so whoever changes the flag need not know about the light.
        if (light && cell->button) light->SetActive(cell->button->interactable);
    }
};

// The cell's look: a card with the portrait, the name below, the level in a corner and the
// full-level marker in the other. Its size comes from the grid.
template <class Cell>
Cell* MakeCell(Engine& e, GameObject* grid, const std::string& name, bool slot) {
    const GameArt& art = Art();
    GameObject* o = Box(e, name, grid, Fill());
    Image* face = Picture(o, slot ? art.panelInset : art.card, Color::Hex(0x6e6a80), true);
    // Cell is UnitCellScript for owned units and SelectedUnitCellScript for slots; any other type
    // needs the same button, portrait, text and full-level members filled in below.
    auto* cell = o->AddComponent<Cell>();
    // No action is given, so the listener added here plays just the sound.
    Button* button = TintButton(o, face, kUiClick, nullptr);
    cell->button = button;
    // The portrait takes the upper 76% of the cell and the name the lower 24%. In a cell 200 high
    // the name strip ends at 48, and the portrait is 152 - 28 = 124 high, from 58 to 182.
    cell->unitPortrait =
        Icon(e, "Portrait", o, nullptr, {{0, 0.24f}, {1, 1}, {0.5f, 0.5f}, {0, -4}, {-24, -28}});
    cell->nameText = Label(e, "Name", o, {{0, 0}, {1, 0.24f}, {0.5f, 0.5f}, {0, 4}, {-8, 0}}, "",
                           30, kInk, TextAnchor::MiddleCenter, true);
    // Width is half the cell less 6 and it starts 6 in, so it ends exactly at the middle. The
    // full-level marker starts at 55% of the width, so the two do not meet.
    GameObject* badge = Box(e, "Level", o, {{0, 1}, {0.5f, 1}, {0, 1}, {6, -6}, {-6, 44}});
    Picture(badge, nullptr, Color::Hex(0x1a1022, 0.8f));
    // "Lv" keeps its width however narrow the cell; the number takes the rest.
    Label(e, "Lv", badge, At({0, 0.5f}, {0, 0.5f}, {4, 0}, {30, 44}), "Lv", 24, kMuted,
          TextAnchor::MiddleLeft);
    // The left inset of 34 is where "Lv" ends: 4 of offset plus 30 of width. Change them together.
    cell->levelText =
        Label(e, "Value", badge, Fill(34, 0, 2, 0), "1", 30, kInk, TextAnchor::MiddleCenter, true);
    GameObject* full = Box(e, "Max", o, {{0.55f, 1}, {1, 1}, {1, 1}, {-6, -6}, {-6, 44}});
    Picture(full, nullptr, Color::Hex(0xdca02a));
    Label(e, "Label", full, Fill(), "MAX", 28, Color::Hex(0x2a2434), TextAnchor::MiddleCenter,
          true);
    full->SetActive(false);
    cell->fullLevelImage = full;
    if (slot) {
        GameObject* light = Box(e, "Light", o, Fill());
        Picture(light, nullptr, Color::Hex(0xf8e070, 0.28f));
        light->SetActive(false);
        auto* look = o->AddComponent<SlotLook>();
        look->cell = cell;
        look->badge = badge;
        look->light = light;
        // Not dimmed while it cannot be pressed: that is its normal state.
        button->colors.disabledColor = Color::White();
    }
    return cell;
}

// A label shown while a formation slot can be pressed (selection mode).
class ShownInSelection : public Component {
  public:
    Ref<UnitCellScript> slot;

  protected:
    // Switches the text component and not its object, because this component lives on the same
    // object and has to keep running to show the text again.
    void LateUpdate() override {
        auto* text = GetComponent<pk::Text>();
        if (text && slot && slot->button) text->SetEnabled(slot->button->interactable);
    }
};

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

// The row position and the height of 600 are starting values; both grids begin at the same spot
// and are told apart later through the menu's two layout references.
GameObject* Grid(Engine& e, GameObject* page, const char* name) {
    GameObject* o = Box(e, name, page, TopRow(0, 600));
    o->AddComponent<GridLayoutGroup>()->childAlignment = TextAnchor::UpperCenter;
    return o;
}

}  // namespace

// Adds the UnitMenu to the third page and fills in what it works with. The canvas, page contents,
// page views, tabs and overlay parent must already be in parts. The detail panel comes last, since
// its listeners and fields need the menu.
void BuildUnitPage(Engine& e, LobbyParts& parts) {
    GameObject* page = parts.pageContent[2];
    auto* menu = page->AddComponent<UnitMenu>();
    parts.unitMenu = menu;
    menu->canvasRect = parts.canvasRect;
    menu->scrollbar = parts.pageViews[2]->verticalScrollbar;
    menu->verticalScrollScript = parts.pageViews[2];
    menu->horizontalScrollScript = parts.pagedView;
    // Copies the tab list as it is now; tabs added to parts afterwards would not reach the menu.
    menu->tapButton.assign(parts.tabs.begin(), parts.tabs.end());

    GameObject* formation = Grid(e, page, "Selected Grid");
    menu->SelectedGridLayout = formation->GetComponent<GridLayoutGroup>();
    Label(e, "Caption", page, TopRow(0, kCaptionHeight, 30), "편성", 40, kGoldInk,
          TextAnchor::MiddleLeft, true);
    // Told while the formation waits for the unit being placed.
    Text* hint = Label(e, "Selection Hint", page, TopRow(0, kCaptionHeight, 30),
                       "배치할 칸을 고르세요", 36, kInk, TextAnchor::MiddleRight, true);
    hint->SetEnabled(false);
    for (int i = 0; i < kFormationSlots; ++i) {
        auto* slot =
            MakeCell<SelectedUnitCellScript>(e, formation, "Slot " + std::to_string(i), true);
        // The slot's number equals its index in SelectedUnitList, so the two must be assigned in
        // the same order.
        slot->identificationNum = i;
        menu->SelectedUnitList.push_back(slot);
    }
    // Slot 0 speaks for the whole formation, which relies on the slots becoming pressable
    // together. This has to follow the loop, as the list is empty before it.
    hint->gameObject()->AddComponent<ShownInSelection>()->slot = menu->SelectedUnitList[0];

    GameObject* owned = Grid(e, page, "Have Grid");
    menu->HaveGridLayout = owned->GetComponent<GridLayoutGroup>();
    // The pivot is at the bottom edge, so the caption extends upwards from the line it is put on.
    // The width of -60 gives the same side margins of 30 as the formation caption.
    Text* caption = Label(e, "Owned Caption", page,
                          {{0, 1}, {1, 1}, {0.5f, 0}, {0, 0}, {-60, UnitMenu::kPageExtra}},
                          "보유 유닛", 44, kGoldInk, TextAnchor::LowerLeft, true);
    caption->gameObject()->AddComponent<SitAbove>()->below = owned->GetComponent<RectTransform>();
    // One cell for each unit kind, made up front whatever the player owns.
    for (int i = 0; i < kUnitKindCount; ++i)
        menu->HaveUnitList.push_back(
            MakeCell<UnitCellScript>(e, owned, "Unit " + std::to_string(i), false));

    // Registers the panel with the lobby's other panels; it is the same object the menu holds as
    // unitStatus.
    parts.panels.push_back(BuildDetail(e, parts, menu));
}

}  // namespace pk::game
