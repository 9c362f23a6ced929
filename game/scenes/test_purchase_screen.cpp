/*
 * Builds the test store's confirmation dialog: a dimmed screen, a panel and two buttons wired to a
 * TestPurchaseDialog on the root. The product and price labels start blank and are handed to that
 * component, which is told the product through Ask after instantiation. Both buttons go through
 * Click, so they differ just in their sound and in which dialog method they call.
 */
#include "game/scenes/test_purchase_screen.h"

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/content/art.h"
#include "game/data/test_purchase_dialog.h"
#include "game/scenes/ui_parts.h"
#include "game/shell/sound_manager.h"

namespace pk::game {

namespace {

const Color kWarnInk = Color::Hex(0xf0a040);

// The listener keeps a Ref and tests it after the sound, so a click still sounds when the dialog
// has gone but calls nothing.
void Click(Button* button, Ref<TestPurchaseDialog> dialog, bool buy) {
    button->onClick.AddListener([dialog, buy] {
        if (SoundManager* sound = SoundManager::Instance.get())
            sound->CreateUISFX(buy ? kUiConfirm : kUiClick);
        if (!dialog) return;
        if (buy)
            dialog->OnBuyButton();
        else
            dialog->OnCancelButton();
    });
}

}  // namespace

Template TestPurchaseDialogTemplate() {
    return Template{
        "Test Purchase Dialog", [](Engine& e) {
            const GameArt& art = Art();
            GameObject* root = CreateCanvas(e, "Test Purchase Dialog");
            // Above the reveal screen and the floating messages, below the loading screen.
            root->GetComponent<Canvas>()->sortingOrder = 800;
            auto* dialog = root->AddComponent<TestPurchaseDialog>();

            // Covers the whole canvas and takes pointer hits, so that the screens underneath
            // cannot be pressed while the question is open.
            Picture(Stretch(e, "Dim", root), nullptr, Color::Hex(0x0c0a12, 0.75f), true);
            GameObject* box = Rect(e, "Box", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 1000});
            Picture(box, art.panel, Color::Hex(0x464058), true);

            // The banner says at once that nothing is charged.
            GameObject* banner =
                Rect(e, "Test Banner", box, {0.5f, 1}, {0.5f, 1}, {0, -40}, {720, 150});
            Picture(banner, art.panelDark, Color::Hex(0x2a2434));
            Label(e, "Title", banner, {0.5f, 0.5f}, {0, 24}, {680, 70}, "테스트 구매", 60, kWarnInk,
                  TextAnchor::MiddleCenter, true);
            Label(e, "Note", banner, {0.5f, 0.5f}, {0, -38}, {680, 50},
                  "실제 결제가 이루어지지 않습니다", 38, kMuted);

            // The colour is a fallback for a missing sprite; a loaded one is drawn untinted.
            Picture(Rect(e, "Icon", box, {0.5f, 1}, {0.5f, 0.5f}, {0, -330}, {160, 160}),
                    art.iconCrystal, Color::Hex(0x52d6c8))
                ->preserveAspect = true;
            dialog->productText = Label(e, "Product", box, {0.5f, 1}, {0, -480}, {720, 90}, "", 70,
                                        kInk, TextAnchor::MiddleCenter, true);
            dialog->priceText = Label(e, "Price", box, {0.5f, 1}, {0, -580}, {720, 80}, "", 64,
                                      kGoldInk, TextAnchor::MiddleCenter, true);
            Label(e, "Question", box, {0.5f, 1}, {0, -670}, {720, 60}, "구매하시겠습니까?", 44,
                  kMuted);

            // Anchored to the panel's bottom edge, 60 above it. At 320 wide and 180 off centre,
            // the buttons run from -340 to -20 and from 20 to 340, leaving 40 between them.
            Button* cancel = MakeButton(e, "Cancel Button", box, {0.5f, 0}, {0.5f, 0}, {-180, 60},
                                        {320, 140}, false);
            Label(e, "Label", cancel->gameObject(), {0.5f, 0.5f}, {0, 0}, {280, 100}, "취소", 56,
                  kInk, TextAnchor::MiddleCenter, true);
            Button* buy =
                MakeButton(e, "Buy Button", box, {0.5f, 0}, {0.5f, 0}, {180, 60}, {320, 140}, true);
            Label(e, "Label", buy->gameObject(), {0.5f, 0.5f}, {0, 0}, {280, 100}, "구매", 56, kInk,
                  TextAnchor::MiddleCenter, true);
            Click(cancel, dialog, false);
            Click(buy, dialog, true);
            return root;
        }};
}

}  // namespace pk::game
