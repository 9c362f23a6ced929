#include "game/lobby/lobby_ui_manager.h"

#include <charconv>
#include <vector>

#include "engine/core/display_format.h"
#include "engine/core/engine.h"
#include "engine/ui/hangul.h"
#include "engine/ui/utf8.h"
#include "game/data/data_controller.h"
#include "game/data/iap_manager.h"
#include "game/shell/sound_manager.h"

namespace pk::game {

void LobbyUIManager::Start() {
    DataController* data = DataController::Instance.get();
    if (!data || !probabilityRect) return;
    // Every name gets the same share: 25 names give 0.04 each. With no names the loop makes no
    // rows, so the quotient is never shown.
    const float share = 1.0f / float(data->UnitName.size());
    for (const std::string& name : data->UnitName) {
        GameObject* row =
            engine().Instantiate(probabilityListTemplate, Vec2{0, 0}, 0, probabilityRect.get());
        std::vector<Text*> labels;
        row->GetComponentsInChildren<Text>(labels, true);
        if (labels.size() < 2) continue;
        labels[0]->text = name;
        labels[1]->text = FormatP1(share);
    }
}

void LobbyUIManager::OnEnable() {
    if (DataController* data = DataController::Instance.get(); data && displayNameText)
        // A name stored in an older form (single jamo decomposed) is shown as typed.
        displayNameText->text = EncodeUtf8(ComposeHangul(DecodeUtf8(data->userName)));
}

void LobbyUIManager::Update() {
    DataController* data = DataController::Instance.get();
    if (!data) return;
    if (goldText) goldText->text = std::to_string(data->gold);
    if (crystalText) crystalText->text = std::to_string(data->crystal);
}

void LobbyUIManager::RandomBox() {
    if (DataController* data = DataController::Instance.get()) data->OpenRandomBox();
}

void LobbyUIManager::OnPurchasePanel(int num) {
    if (num < 0 || num >= int(kGoldPackages.size())) return;
    // A package without a sprite of its own leaves the earlier icon, while both texts still
    // change.
    if (purchaseIcon && num < int(goldSprites.size())) purchaseIcon->sprite = goldSprites[num];
    if (goldIconText) goldIconText->text = kGoldPackages[num].goldText;
    if (purchaseButtonText) purchaseButtonText->text = kGoldPackages[num].priceText;
    if (purchasePanel) purchasePanel->SetActive(true);
}

void LobbyUIManager::BuyGold() {
    // -1 matches no package, so a missing label or a text that is not wholly a number buys
    // nothing. "450" parses to 450 and buys 68000 gold, so priceText and crystal must stay equal
    // within a package.
    int price = -1;
    if (purchaseButtonText) {
        const std::string& t = purchaseButtonText->text;
        auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), price);
        if (error != std::errc() || end != t.data() + t.size()) price = -1;
    }
    for (const GoldPackage& package : kGoldPackages)
        if (price == package.crystal) {
            if (DataController* data = DataController::Instance.get())
                data->BuyGold(package.crystal, package.gold);
            break;
        }
    if (purchasePanel) purchasePanel->SetActive(false);
}

void LobbyUIManager::BuyCrystal(const std::string& itemID) {
    DataController* data = DataController::Instance.get();
    if (data && data->iAPManager) data->iAPManager->BuyProductID(itemID);
}

void LobbyUIManager::UISoundButton(int index) {
    if (SoundManager* sound = SoundManager::Instance.get()) sound->CreateUISFX(index);
}

}  // namespace pk::game
