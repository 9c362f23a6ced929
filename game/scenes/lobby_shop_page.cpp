// The lobby's shop page: the random box, the three gold packages, the crystal products of
// the platform store and the random box's odds; and the gold purchase panel.
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/art.h"
#include "game/lobby/custom_layout_script.h"
#include "game/lobby/lobby_ui_manager.h"
#include "game/scenes/lobby_layout.h"
#include "game/scenes/lobby_parts.h"
#include "game/scenes/lobby_ui_parts.h"

namespace pk::game {

using namespace lobby_ui;

namespace {

// Free space on the left and on the right of a section, so a section is twice this narrower than
// the page.
constexpr float kMargin = 30;

// The store's crystal products, as the backend's catalog names them.
struct CrystalProduct {
    // Passed to BuyCrystal unchanged and also used as the button's object name; a spelling that
    // differs from the catalog's would ask for a product it doesn't have.
    const char* itemID;
    const char* label;
};
constexpr CrystalProduct kCrystalProducts[] = {
    {"crystal.100", "보석 100개"},
    {"crystal.550", "보석 550개"},
    {"crystal.1200", "보석 1200개"},
    {"crystal.2500", "보석 2500개"},
};

// A strip across the stack with 30 free on each side: 1020 wide on a page of 1080. Its vertical
// position stays 0 here because the page's StackLayout places the strips.
GameObject* Section(Engine& e, GameObject* stack, const std::string& name, float height) {
    return Box(e, name, stack, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-2 * kMargin, height}});
}

void Caption(Engine& e, GameObject* stack, const std::string& text) {
    Label(e, "Caption", Section(e, stack, "Caption", 80), Fill(10, 0, 0, 0), text, 48, kGoldInk,
          TextAnchor::MiddleLeft, true);
}

// A price on a button: the crystal icon and the number, within the button's width.
Text* CrystalPrice(Engine& e, GameObject* button, const std::string& price) {
    GameObject* row =
        Box(e, "Price", button, {{0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {200, 0}});
    // Clear of the button's raised frame on either side.
    auto* fit = row->AddComponent<FitWidth>();
    fit->maxWidth = 200;
    fit->margin = 22;
    Icon(e, "Icon", row, Art().iconCrystal, At({0, 0.5f}, {0, 0.5f}, {0, 0}, {48, 48}));
    return Label(e, "Price", row, Fill(56, 0, 0, 0), price, 40, kInk, TextAnchor::MiddleCenter,
                 true);
}

GameObject* GridSection(Engine& e, GameObject* stack, const std::string& name, int columns,
                        float cellHeight, float spacing) {
    // The height of 0 and the cell width of 100 are starting values for the layout components; a
    // caller decides the columns, the cell height and the spacing.
    GameObject* o = Section(e, stack, name, 0);
    auto* grid = o->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, cellHeight};
    grid->spacing = {spacing, spacing};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = columns;
    // The same count as the grid's own constraint; the two have to agree.
    o->AddComponent<FitGridColumns>()->columns = columns;
    return o;
}

// The picture takes the left side, from 30 to 290. Text and button are shifted right by 150 to
// clear it: in a panel 1020 wide the button is 1020 - 400 = 620 wide around 660, so it runs from
// 350 to 970.
void BuildRandomBox(Engine& e, GameObject* stack, LobbyUIManager* ui) {
    const GameArt& art = Art();
    Caption(e, stack, "랜덤 박스");
    GameObject* panel = Section(e, stack, "Random Box", 340);
    Picture(panel, art.panel, Color::Hex(0x464058));
    Icon(e, "Box", panel, art.boxFrames.empty() ? nullptr : art.boxFrames.front(),
         At({0, 0.5f}, {0, 0.5f}, {30, 0}, {260, 260}));
    Label(e, "Text", panel, {{0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {150, -10}, {-340, -30}},
          "무작위 유닛 1개", 46, kInk, TextAnchor::MiddleCenter, true);
    Ref<LobbyUIManager> target = ui;
    Button* buy = MakeButton(e, "Random Box Button", panel,
                             {{0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {150, 0}, {-400, -50}}, true,
                             kUiConfirm, [target] {
                                 if (target) target->RandomBox();
                             });
    // Display text alone: RandomBox is called without a price, so a new number here changes what
    // the button says and nothing else.
    CrystalPrice(e, buy->gameObject(), "100");
}

void BuildGoldPackages(Engine& e, GameObject* stack, LobbyParts& parts) {
    const GameArt& art = Art();
    Caption(e, stack, "골드 구매");
    // Made without Section, so the row has no side margins and spans the full page;
    // CustomLayoutScript gets the canvas and this row to work from.
    GameObject* row = Box(e, "Gold Packages", stack, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0}});
    auto* grid = row->AddComponent<GridLayoutGroup>();
    grid->childAlignment = TextAnchor::UpperCenter;
    auto* layout = row->AddComponent<CustomLayoutScript>();
    layout->canvasRect = parts.canvasRect;
    layout->panelRect = row->GetComponent<RectTransform>();

    Ref<LobbyUIManager> ui = parts.ui;
    // The three prices in one size, small enough for the longest on a narrow screen.
    auto* prices = row->AddComponent<ShrinkTogether>();
    // The index ties together the package's texts, its picture and the argument of
    // OnPurchasePanel, so art.goldPackages needs a picture for each entry of kGoldPackages, in the
    // same order.
    for (int i = 0; i < int(kGoldPackages.size()); ++i) {
        GameObject* cell = Box(e, "Package " + std::to_string(i), row, Fill());
        Picture(cell, art.panelInset, Color::Hex(0x2a2434));
        Icon(e, "Gold", cell, art.goldPackages[i],
             {{0, 0.45f}, {1, 0.95f}, {0.5f, 0.5f}, {0, 0}, {-20, -20}});
        Label(e, "Amount", cell, {{0, 0.3f}, {1, 0.45f}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
              kGoldPackages[i].goldText, 38, kGoldInk, TextAnchor::MiddleCenter, true);
        // The button has a fixed height and ends 126 above the cell's bottom, while the amount's
        // band starts at 0.3 of the cell's height. The two stay apart as long as the cell is at
        // least 420 high.
        Button* buy =
            MakeButton(e, "Buy Button", cell, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 16}, {-28, 110}},
                       true, kUiClick, [ui, i] {
                           if (ui) ui->OnPurchasePanel(i);
                       });
        prices->labels.push_back(CrystalPrice(e, buy->gameObject(), kGoldPackages[i].priceText));
    }
    // In the order of the package numbers, so the number given to OnPurchasePanel also fits this
    // list.
    parts.ui->goldSprites.assign(art.goldPackages.begin(), art.goldPackages.end());
}

void BuildCrystalProducts(Engine& e, GameObject* stack, LobbyUIManager* ui) {
    const GameArt& art = Art();
    Caption(e, stack, "보석 구매");
    // Four products in two columns make two rows: 2 * 200 + 24 = 424 high.
    GameObject* grid = GridSection(e, stack, "Crystal Products", 2, 200, 24);
    Ref<LobbyUIManager> target = ui;
    for (const CrystalProduct& product : kCrystalProducts) {
        // A string of its own, captured by value, so each button keeps its own product after the
        // loop has moved on.
        std::string id = product.itemID;
        Button* button = MakeButton(e, id, grid, Fill(), false, kUiClick, [target, id] {
            if (target) target->BuyCrystal(id);
        });
        Icon(e, "Icon", button->gameObject(), art.iconCrystal,
             At({0, 0.5f}, {0, 0.5f}, {24, 0}, {96, 96}));
        Text* label = Label(e, "Label", button->gameObject(), Fill(130, 0, 10, 0), product.label,
                            40, kInk, TextAnchor::MiddleCenter, true);
        label->gameObject()->AddComponent<ShrinkToFit>()->fontSize = 40;  // narrow screens
    }
}

// Describes how to make one row and makes none yet. Rows come without a parent and with empty
// texts, for the user of the template to place and fill. The name stops 130 before the right edge
// and the share ends 24 before it, which leaves the share 106 before it meets the name.
Template OddsRowTemplate() {
    return Template{"Probability Row", [](Engine& e) {
                        GameObject* row = CreateUIObject(e, "Probability Row", nullptr);
                        Picture(row, Art().panelInset, Color::Hex(0x2a2434));
                        Label(e, "Name", row, Fill(24, 0, 130, 0), "", 38, kInk,
                              TextAnchor::MiddleLeft);
                        Label(e, "Share", row, Fill(0, 0, 24, 0), "", 38, kCrystalInk,
                              TextAnchor::MiddleRight, true);
                        return row;
                    }};
}

// The panel that names the package about to be bought.
GameObject* BuildPurchasePanel(Engine& e, LobbyParts& parts) {
    const GameArt& art = Art();
    LobbyUIManager* ui = parts.ui;
    GameObject* overlay = Overlay(e, "Purchase Panel", parts.overlays);
    GameObject* box = DialogBox(e, overlay, 780, 900);
    Label(e, "Title", box, At({0.5f, 1}, {0, -90}, {600, 90}), "골드 구매", 60, kGoldInk,
          TextAnchor::MiddleCenter, true);
    CloseButton(e, box, overlay);
    ui->purchaseIcon =
        Icon(e, "Package", box, art.goldPackages[0], At({0.5f, 1}, {0, -310}, {280, 280}));
    ui->goldIconText = Label(e, "Gold", box, At({0.5f, 1}, {0, -540}, {600, 80}), "", 56, kGoldInk,
                             TextAnchor::MiddleCenter, true);
    Ref<LobbyUIManager> target = ui;
    Button* buy = MakeButton(e, "Buy Button", box, At({0.5f, 0}, {0, 80}, {420, 140}), true,
                             kUiConfirm, [target] {
                                 if (target) target->BuyGold();
                             });
    ui->purchaseButtonText = CrystalPrice(e, buy->gameObject(), "");
    ui->purchasePanel = overlay;
    return overlay;
}

}  // namespace

// Needs parts.ui and the content of page 0, so it runs after BuildPagedView. The sections stand in
// the order in which they are created, so moving a call moves its section on the page.
void BuildShopPage(Engine& e, LobbyParts& parts) {
    GameObject* stack = parts.pageContent[0];
    auto* layout = stack->AddComponent<StackLayout>();
    layout->padding = 30;
    layout->spacing = 20;

    BuildRandomBox(e, stack, parts.ui);
    BuildGoldPackages(e, stack, parts);
    BuildCrystalProducts(e, stack, parts.ui);
    Caption(e, stack, "확률 정보");
    GameObject* odds = GridSection(e, stack, "Probability List", 2, 76, 12);
    // The list is left empty here; LobbyUIManager gets the grid and the row template to fill it.
    parts.ui->probabilityRect = odds;
    parts.ui->probabilityListTemplate = OddsRowTemplate();
    // Listed so that the back button can close it.
    parts.panels.push_back(BuildPurchasePanel(e, parts));
}

}  // namespace pk::game
