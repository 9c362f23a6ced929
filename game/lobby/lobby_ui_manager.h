#pragma once
// The lobby screen: gold, crystals and the display name in the top bar, and the shop: the
// random box, the gold purchase panel (three packages bought with crystals), the crystal
// products of the platform store and the list of the random box's odds. Every purchase goes to
// the data controller, which checks, charges and reports.
#include <array>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/template.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace pk::game {

// One gold package: its price in crystals, the gold it gives and how the panel names it.
struct GoldPackage {
    int crystal;
    int gold;
    const char* priceText;
    const char* goldText;
};
inline constexpr std::array<GoldPackage, 3> kGoldPackages{{
    {140, 20000, "140", "x 20000"},
    {450, 68000, "450", "x 68000"},
    {1500, 250000, "1500", "x 250000"},
}};

class LobbyUIManager : public Component {
  public:
    // Scene-set.
    Ref<Text> goldText;
    Ref<Text> crystalText;
    Ref<Text> displayNameText;
    Ref<GameObject> purchasePanel;
    Ref<Image> purchaseIcon;
    Ref<Text> goldIconText;
    Ref<Text> purchaseButtonText;
    std::vector<SpriteRef> goldSprites;
    Ref<GameObject> probabilityRect;
    Template probabilityListTemplate;  // a row with two text labels: name, then share

    void RandomBox();
    void OnPurchasePanel(int num);
    // Buys the package whose price the panel shows, then closes the panel.
    void BuyGold();
    void BuyCrystal(const std::string& itemID);
    void UISoundButton(int index);

  protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;
};

}  // namespace pk::game
