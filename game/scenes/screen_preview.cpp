/*
 * Turns a "kind:argument" string into one screen opened over the running scene. The part before
 * the first colon picks the branch, which checks its argument before it creates anything, so a
 * refused request leaves the scene as it was. Each failure fills the error text and returns false.
 */
#include "game/scenes/screen_preview.h"

#include <charconv>

#include "engine/core/engine.h"
#include "engine/scene/camera.h"
#include "game/data/data_controller.h"
#include "game/data/desktop_store.h"
#include "game/data/random_box.h"
#include "game/data/random_box_ui.h"
#include "game/data/test_purchase_dialog.h"
#include "game/scenes/test_purchase_screen.h"

namespace pk::game {

bool ShowScreenPreview(Engine& engine, const std::string& what, std::string& error) {
    auto colon = what.find(':');
    std::string kind = what.substr(0, colon);
    // Without a colon, kind is the whole string and the argument is empty, which both branches
    // refuse.
    std::string arg = colon == std::string::npos ? "" : what.substr(colon + 1);
    if (kind == "random-box") {
        DataController* data = DataController::Instance.get();
        int unit = 0;
        auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), unit);
        // The whole argument must be a number: for "3x" from_chars stops at the x, so end falls
        // short. Empty and overflowing input come back as an error code. A missing data controller
        // gives the same message.
        if (ec != std::errc() || end != arg.data() + arg.size() || !data || unit < 1 ||
            unit > int(data->UnitList.size())) {
            error = "random-box wants a unit number from 1 to the number of units";
            return false;
        }
        if (!data->randomBox || !data->randomBox->ui) {
            error = "no random box screen";
            return false;
        }
        // As after a clear: the camera on the middle of the field, the keep out of the way.
        if (auto* camera = engine.FindObjectOfType<Camera>()) {
            camera->gameObject()->SetPosition({0, 0});
            camera->orthographicSize = 5;
        }
        if (GameObject* keep = engine.Find("Player")) keep->SetActive(false);
        GameObject* screen = engine.Instantiate(data->randomBox->ui, Vec2{0, 0}, 0);
        // Starts the reveal directly with the number, bypassing the RandomBox component, whose
        // template is all that is used here.
        screen->GetComponent<RandomBoxUI>()->StartRandomBoxUI(unit);
        return true;
    }
    if (kind == "test-purchase") {
        for (const platform::TestStoreProduct& sold : DesktopStoreProducts()) {
            if (sold.id != arg) continue;
            platform::Product product;
            product.id = product.storeSpecificId = sold.id;
            // A price that does not parse becomes a default Decimal rather than stopping the
            // preview.
            product.metadata = {sold.title, sold.priceString, sold.currency,
                                platform::Decimal::Parse(sold.price).value_or(platform::Decimal())};
            GameObject* o = engine.Instantiate(TestPurchaseDialogTemplate());
            // The answer is dropped: neither button leads to a purchase from here.
            o->GetComponent<TestPurchaseDialog>()->Ask(product, [](bool) {});
            return true;
        }
        error = "test-purchase wants a product the test store sells, such as crystal.100";
        return false;
    }
    error = "--show takes random-box:N or test-purchase:PRODUCT";
    return false;
}

}  // namespace pk::game
