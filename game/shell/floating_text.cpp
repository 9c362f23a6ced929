#include "game/shell/floating_text.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"

namespace pk::game {

void FloatingText::MakeFloatingText(const std::string& msg) {
    if (!textTemplate || !parentObject) {
        log::Warning("Floating Text: no parent or template for \"" + msg + "\"");
        return;
    }
    GameObject* copy = engine().Instantiate(textTemplate, parentObject.get());
    if (Text* label = copy->GetComponentInChildren<Text>(true)) label->text = msg;
    engine().Destroy(copy, driftTime);
}

void FloatingText::Start() {
    engine().DontDestroyOnLoad(gameObject());
}

void FloatingText::OnEnable() {
    sceneLoadedId_ = engine().scenes.SubscribeSceneLoaded(
        [this](const std::string&) { parentObject = engine().Find(kParentName); });
}

void FloatingText::OnDisable() {
    if (sceneLoadedId_) engine().scenes.UnsubscribeSceneLoaded(sceneLoadedId_);
    sceneLoadedId_ = 0;
}

}  // namespace pk::game
