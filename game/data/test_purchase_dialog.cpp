/*
 * Shows the product and hands the player's choice to the stored callback at most once: both
 * buttons and the dialog's destruction end in Answer.
 */
#include "game/data/test_purchase_dialog.h"

#include "engine/core/engine.h"
#include "engine/platform/store_billing.h"
#include "engine/ui/text.h"

namespace pk::game {

void TestPurchaseDialog::Ask(const platform::Product& product, std::function<void(bool)> answer) {
    answer_ = std::move(answer);
    const platform::ProductMetadata& m = product.metadata;
    // The product id stands in for an empty title.
    if (productText) productText->text = m.localizedTitle.empty() ? product.id : m.localizedTitle;
    if (priceText)
        priceText->text = m.localizedPriceString.empty()
                              ? m.localizedPrice.ToString() + " " + m.isoCurrencyCode
                              : m.localizedPriceString;
}

void TestPurchaseDialog::OnBuyButton() {
    Answer(true);
}

void TestPurchaseDialog::OnCancelButton() {
    Answer(false);
}

void TestPurchaseDialog::OnDestroy() {
    Answer(false);
}

void TestPurchaseDialog::Answer(bool buy) {
    if (!answer_) return;
    // Emptied before Destroy, because OnDestroy calls Answer(false); finding no callback, that
    // second call cannot follow a purchase with a cancellation.
    auto answer = std::move(answer_);
    answer_ = nullptr;
    engine().Destroy(gameObject());
    answer(buy);
}

}  // namespace pk::game
