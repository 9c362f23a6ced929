#pragma once
// The desktop test store's question before every purchase: it names the product and its price,
// says plainly that this is a test purchase that costs nothing, and answers with the player's
// choice. A dialog closed without an answer (a scene change) cancels the purchase.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace pk {
class Text;
}
namespace pk::platform {
struct Product;
}

namespace pk::game {

class TestPurchaseDialog : public Component {
  public:
    // Scene-set.
    Ref<Text> productText;
    Ref<Text> priceText;

    // Shows the product; answer(true) buys. Called once, right after the copy is made.
    void Ask(const platform::Product& product, std::function<void(bool)> answer);
    void OnBuyButton();
    void OnCancelButton();

  protected:
    void OnDestroy() override;

  private:
    void Answer(bool buy);
    std::function<void(bool)> answer_;
};

}  // namespace pk::game
