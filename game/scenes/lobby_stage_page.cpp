// The lobby's middle page, stage select: the stage's title, the enemies it sends, the
// player's progress and the start button; and the stage list panel.
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/content/art.h"
#include "game/data/data_controller.h"
#include "game/lobby/enemy_unit_cell.h"
#include "game/lobby/misson_menu.h"
#include "game/scenes/lobby_layout.h"
#include "game/scenes/lobby_parts.h"
#include "game/scenes/lobby_ui_parts.h"

namespace pk::game {

using namespace lobby_ui;

namespace {

constexpr int kEnemyCells = 6;
// Stages are numbered from 0, so ten of them are 0 to 9.
constexpr int kStageButtons = 10;
constexpr Vec2 kEnemyCell{220, 250};

// Five star places; the stars shown are the tier.
std::array<Ref<GameObject>, 5> Stars(Engine& e, GameObject* parent, const Place& place,
                                     float size) {
    const GameArt& art = Art();
    GameObject* row = Box(e, "Stars", parent, place);
    std::array<Ref<GameObject>, 5> stars;
    for (int i = 0; i < 5; ++i) {
        // Centred on the middle star: for a size of 36 the places are -72, -36, 0, 36 and 72.
        Vec2 at{(float(i) - 2) * size, 0};
        // The empty star lies under the full one at the same place, so hiding a full star uncovers
        // the empty one. Just the full stars are returned; the empty ones stay as they are.
        Icon(e, "Empty " + std::to_string(i), row, art.iconStarEmpty,
             At({0.5f, 0.5f}, at, {size, size}));
        stars[i] = Icon(e, "Star " + std::to_string(i), row, art.iconStar,
                        At({0.5f, 0.5f}, at, {size, size}))
                       ->gameObject();
    }
    return stars;
}

// The portrait has the upper three quarters of the cell and the stars the lower quarter. The
// picture is null until an enemy is set, and the returned cell is how MissonMenu reaches both.
EnemyUnitCell* EnemyCell(Engine& e, GameObject* grid, int index) {
    GameObject* o = Box(e, "Enemy " + std::to_string(index), grid, Fill());
    Picture(o, Art().panelInset, Color::Hex(0x2a2434));
    auto* cell = o->AddComponent<EnemyUnitCell>();
    cell->portraitImage =
        Icon(e, "Portrait", o, nullptr, {{0, 0.25f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-36, -30}});
    cell->star = Stars(e, o, {{0, 0}, {1, 0.25f}, {0.5f, 0.5f}, {0, 8}, {0, 0}}, 36);
    return cell;
}

GameObject* BuildStageList(Engine& e, LobbyParts& parts, MissonMenu* menu) {
    const GameArt& art = Art();
    GameObject* overlay = Overlay(e, "Stage List Panel", parts.overlays);
    GameObject* box = DialogBox(e, overlay, 860, 1320);
    Label(e, "Title", box, At({0.5f, 1}, {0, -90}, {600, 90}), "스테이지 선택", 60, kGoldInk,
          TextAnchor::MiddleCenter, true);
    Ref<GameObject> panel = overlay;
    CloseButton(e, box, overlay);

    // Leaves 780 of the box's 860 in width, enough for two columns of 360 and the gap of 20, which
    // take 740.
    GameObject* list = Box(e, "Stages", box, Fill(40, 40, 40, 180));
    auto* grid = list->AddComponent<GridLayoutGroup>();
    grid->cellSize = {360, 150};
    grid->spacing = {20, 20};
    grid->childAlignment = TextAnchor::UpperCenter;
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    list->AddComponent<FitGridColumns>()->columns = 2;
    // As high as the stages open so far need: 180 for the title above, 40 below.
    auto* fit = box->AddComponent<FitHeightToGrid>();
    fit->grid = grid;
    // These are the list's top and bottom margins above and have to change with them. With all
    // eleven buttons shown there are six rows: 6 * 150 + 5 * 20 = 1000, and the box becomes 1220
    // high.
    fit->extra = 180 + 40;
    Ref<MissonMenu> target = menu;
    // Each button shows its stage; the last one is a stage not open yet.
    for (int i = 0; i <= kStageButtons; ++i) {
        bool open = i < kStageButtons;
        int passes = open ? i : -1;
        Button* b = MakeButton(e, open ? "Stage " + std::to_string(i) : "Coming Soon", list, Fill(),
                               open, kUiClick, [target, panel, passes] {
                                   // The stage is set before the panel closes, and the panel
                                   // closes for the locked button as well.
                                   if (target) target->SetMissonMenu(passes);
                                   if (panel) panel->SetActive(false);
                               });
        Label(e, "Label", b->gameObject(), Fill(), open ? "STAGE " + std::to_string(i) : "???", 48,
              open ? kInk : kMuted, TextAnchor::MiddleCenter, true);
        // Open stages alone go into the list, in order, so stageList[i] is the button of stage i
        // and the locked one is not among them.
        if (open)
            menu->stageList.push_back(b->gameObject());
        else {
            Icon(e, "Lock", b->gameObject(), art.iconLock,
                 At({0, 0.5f}, {0, 0.5f}, {24, 0}, {64, 64}));
            // Greyed, so it reads as locked; a press still says when it opens.
            b->GetComponent<Image>()->color = Color::Hex(0x8c8a9a);
        }
    }
    return overlay;
}

}  // namespace

// Unlike the shop page, this one has no stack layout: each part has a fixed distance from the top.
// The start button is the lowest, at 1370 with a height of 170, and stays within the content's
// 1580. A part added below it needs a taller content.
void BuildStagePage(Engine& e, LobbyParts& parts) {
    const GameArt& art = Art();
    GameObject* page = parts.pageContent[1];
    auto* menu = page->AddComponent<MissonMenu>();

    menu->titleText = Label(e, "Title", page, At({0.5f, 1}, {0, -100}, {800, 140}), "STAGE 0", 110,
                            kGoldInk, TextAnchor::MiddleCenter, true);

    GameObject* stageList = BuildStageList(e, parts, menu);
    Ref<MissonMenu> target = menu;
    // OnStageSelectPanel runs first, while the panel is still inactive, and then the panel is
    // shown.
    Button* open = MakeButton(e, "Stage List Button", page, At({0.5f, 1}, {0, -265}, {460, 110}),
                              false, kUiClick, [target, o = Ref<GameObject>(stageList)] {
                                  if (target) target->OnStageSelectPanel();
                                  if (o) o->SetActive(true);
                              });
    Label(e, "Label", open->gameObject(), Fill(), "스테이지 목록", 44, kInk,
          TextAnchor::MiddleCenter, true);

    // The pivot is at the top, so the panel reaches from 395 to 1095 below the page's top, just
    // short of the progress row at 1120.
    GameObject* enemies = Box(e, "Enemies", page, At({0.5f, 1}, {0.5f, 1}, {0, -395}, {780, 700}));
    Picture(enemies, art.panel, Color::Hex(0x464058));
    Label(e, "Caption", enemies, At({0.5f, 1}, {0, -58}, {700, 64}), "등장하는 적", 44, kInk,
          TextAnchor::MiddleCenter, true);
    // The 120 at the top is for the caption. Six cells in three columns take 3 * 220 + 2 * 24 =
    // 708 of the 780 in width, and 2 * 250 + 24 = 524 of the 560 left in height. More cells or
    // larger ones need a larger panel.
    GameObject* grid = Box(e, "Enemy Cells", enemies, Fill(0, 20, 0, 120));
    auto* layout = grid->AddComponent<GridLayoutGroup>();
    layout->cellSize = kEnemyCell;
    layout->spacing = {24, 24};
    layout->childAlignment = TextAnchor::UpperCenter;
    layout->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    layout->constraintCount = 3;
    for (int i = 0; i < kEnemyCells; ++i)
        menu->enemyUnitcells.push_back(EnemyCell(e, grid, i));

    Label(e, "Progress Caption", page, At({0.5f, 1}, {-180, -1120}, {400, 70}), "진행도", 46,
          kMuted, TextAnchor::MiddleLeft, true);
    // The text and the bar below are not connected to each other; MissonMenu holds both and has to
    // set both for them to agree.
    menu->progressText = Label(e, "Progress Value", page, At({0.5f, 1}, {180, -1120}, {400, 70}),
                               "0%", 52, kInk, TextAnchor::MiddleRight, true);
    GameObject* track = Box(e, "Progress Bar", page, At({0.5f, 1}, {0, -1200}, {760, 48}));
    Picture(track, art.hpFrame, Color::Hex(0x1a1022));
    // Inset by 4 on each side so that the fill stays inside the frame's border: 752 by 40 in a
    // track of 760 by 48.
    GameObject* area = Box(e, "Fill Area", track, Fill(4, 4, 4, 4));
    GameObject* fill = Box(e, "Fill", area, Fill());
    Picture(fill, art.hpFillFriend, Color::Hex(0xdca02a));
    // Has a fill but no handle and takes no input, so the slider serves purely as a progress bar.
    auto* slider = track->AddComponent<Slider>();
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->interactable = false;
    slider->transition = Selectable::Transition::None;
    menu->progressSlider = slider;

    Button* start = MakeButton(e, "Start Button", page, At({0.5f, 1}, {0, -1370}, {620, 170}), true,
                               kUiConfirm, [target] {
                                   if (target) target->OnGameStartButton();
                               });
    Label(e, "Label", start->gameObject(), Fill(), "전투 시작", 68, kInk, TextAnchor::MiddleCenter,
          true);
    // The list hangs on the overlay layer and not on this page, so it is listed here for the back
    // button to close.
    parts.panels.push_back(stageList);
}

}  // namespace pk::game
