/*
 * Turns a message string into a short-lived banner. FloatingText copies its template under the
 * current parent, writes the text into the copy's label, passes its lifetime to the copy's
 * FloatingTextMotion and schedules the copy's destruction. The motion sizes the banner once, then
 * moves, scales and fades it each frame. The text must be in the label before FitToText runs,
 * because the banner is measured from it. A scene-load subscription, held while the component is
 * enabled, keeps the parent current.
 */
#include "game/shell/floating_text.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"

namespace pk::game {

void FloatingText::MakeFloatingText(const std::string& msg) {
    if (!textTemplate || !parentObject) {
        log::Warning("Floating Text: no parent or template for \"" + msg + "\"");
        return;
    }
    if (GameObject* old = shown_.get(); old && !old->destroyPending()) engine().Destroy(old);
    GameObject* copy = engine().Instantiate(textTemplate, parentObject.get());
    if (Text* label = copy->GetComponentInChildren<Text>(true)) label->text = msg;
    if (auto* motion = copy->GetComponent<FloatingTextMotion>()) {
        // The fade gets the same number of seconds as the delayed Destroy below, so the two end
        // together.
        motion->life = driftTime;
        motion->FitToText();
    }
    engine().Destroy(copy, driftTime);
    shown_ = copy;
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

void FloatingTextMotion::FitToText() {
    auto* rect = GetComponent<RectTransform>();
    Text* label = gameObject()->GetComponentInChildren<Text>(true);
    if (!rect || !label) return;
    label->wrap = false;
    // With the default fields this leaves 1000 - 2 * 56 = 888 units for the text.
    float room = maxWidth - 2 * padding;
    float width = Text::MeasureText(label->text, label->fontSize, 0, label->bold).x;
    // A size 40 label measuring 1110 against 888 units becomes int(40 * 888 / 1110) = 32. It is
    // measured again because truncation and the smallestFont floor both change the result.
    if (width > room && width > 0) {
        // Font widths scale with the size: one step down to the size that fits.
        label->fontSize = std::max(smallestFont, int(label->fontSize * room / width));
        width = Text::MeasureText(label->text, label->fontSize, 0, label->bold).x;
    }
    if (width > room) {
        // Still too long at the smallest size: cut it short rather than spill.
        std::u32string text = DecodeUtf8(label->text);
        // Dropping whole code points keeps the UTF-8 valid, and the ellipsis is part of each
        // measurement.
        while (!text.empty() && width > room) {
            text.pop_back();
            label->text = EncodeUtf8(text) + "…";
            width = Text::MeasureText(label->text, label->fontSize, 0, label->bold).x;
        }
    }
    rect->sizeDelta.x = std::clamp(width + 2 * padding, minWidth, maxWidth);
}

void FloatingTextMotion::Update() {
    // Real time, so messages also move while the battle is paused.
    float dt = engine().time.unscaledDeltaTime;
    age_ += dt;
    auto* rect = GetComponent<RectTransform>();
    if (rect) rect->anchoredPosition.y += drift * dt;
    float pop = popTime > 0 ? Clamp01(age_ / popTime) : 1;
    gameObject()->localScale = {0.6f + 0.4f * pop, 0.6f + 0.4f * pop};
    if (auto* group = GetComponent<CanvasGroup>()) {
        // With life 1, alpha stays 1 until 0.6 s and is 1 - 0.2 / 0.4 = 0.5 at 0.8 s.
        float fadeStart = life * 0.6f;
        group->alpha = age_ < fadeStart ? 1 : Clamp01(1 - (age_ - fadeStart) / (life - fadeStart));
    }
}

}  // namespace pk::game
