#include "game/data/random_box_ui.h"

#include <fmt/format.h>

#include "engine/core/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/sprite_renderer.h"
#include "engine/ui/text.h"
#include "game/data/data_controller.h"
#include "game/shell/scene_loader.h"

namespace pk::game {

namespace {

void Show(const Ref<GameObject>& object) {
    if (object) object->SetActive(true);
}

}  // namespace

void RandomBoxUI::StartRandomBoxUI(int u) {
    scene = engine().scenes.activeSceneName();
    otherCanvas.clear();
    for (GameObject* canvas : engine().FindGameObjectsWithTag("Canvas")) {
        otherCanvas.push_back(canvas);
        canvas->SetActive(false);
    }
    unitNum = u;
    // The unit is already added: a first copy has no spares yet.
    ownedLine_ = kNewText;
    if (DataController* data = DataController::Instance.get()) {
        auto it = data->HeroDictionary.find(std::to_string(u));
        if (it != data->HeroDictionary.end() && it->second[2] > 0)
            ownedLine_ = fmt::format("강화 재료 {}/{}", it->second[2],
                                     DataController::UpgradeCopies(it->second[0]));
    }
    if (unitNum != 0) Invoke("UnitGenerator", kRevealDelay, [this] { UnitGenerator(); });
}

void RandomBoxUI::UnitGenerator() {
    DataController* data = DataController::Instance.get();
    if (!data || unitNum < 1 || unitNum > int(data->UnitList.size())) {
        log::Error("Random box: no unit template for unit " + std::to_string(unitNum));
        return;
    }
    // The copy is made under a hidden holder, so nothing of the unit wakes before it is
    // stripped down to its picture.
    GameObject* holder = engine().CreateObject("Unit Figure", gameObject());
    holder->SetActive(false);
    holder->localScale = {figureScale, figureScale};
    holder->localPosition = figureOffset;
    GameObject* copy = engine().Instantiate(data->UnitList[size_t(unitNum - 1)], holder);
    // Everything on a unit's root is behaviour or body (the unit, its stats, its physics body
    // and collider); its picture lives on the children.
    for (const auto& component : copy->components())
        engine().Destroy(component.get());
    std::vector<SpriteRenderer*> sprites;
    copy->GetComponentsInChildren(sprites, true);
    for (SpriteRenderer* sprite : sprites)
        sprite->sortingOrder += figureSortingOrder;
    if (auto* animator = copy->GetComponentInChildren<Animator>(true))
        animator->SetFloat("RunState", 0.5f);
    if (unitNameText && unitNum <= int(data->UnitName.size()))
        unitNameText->text = data->UnitName[size_t(unitNum - 1)];
    if (ownedText) ownedText->text = ownedLine_;
    figure_ = copy;

    Show(fx1);
    Show(fx2);
    holder->SetActive(true);
    if (unitNameText) unitNameText->gameObject()->SetActive(true);
    Show(closeButton);
}

void RandomBoxUI::OnCloseButton() {
    for (const Ref<GameObject>& canvas : otherCanvas)
        if (canvas) canvas->SetActive(true);
    if (scene == "InGame") {
        if (SceneLoader* loader = SceneLoader::Instance()) loader->LoadScene("Lobby", false);
        engine().Destroy(gameObject());
    } else if (scene == "Lobby") {
        engine().Destroy(gameObject());
    }
}

}  // namespace pk::game
