#include "game/shell/fps.h"

#include <algorithm>
#include <cmath>

#include "engine/core/display_format.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace pk::game {

std::string FPS::LabelText() const {
    return FormatOneDecimal(deltaTime * 1000.0f) + " ms (" + FormatWhole(1.0f / deltaTime) +
           " fps)";
}

void FPS::Update() {
    // Once per drawn frame: a fast-forwarded frame's extra ticks carry no wall time.
    const Time& time = Engine::Get().time;
    if (time.frameTick != 0) return;
    deltaTime += (time.unscaledDeltaTime - deltaTime) * 0.1f;
}

void FPS::LateUpdate() {
    if (!canvas || !label) return;
    // Screen pixels, as the label is specified, turned into canvas units.
    int w = int(canvas->screenSize.x), h = int(canvas->screenSize.y);
    float perUnit = canvas->scaleFactor();
    const float width = w / perUnit, strip = float(h * 2 / 100) / perUnit, pad = strip / 4;
    // A font's rendered line is taller than its size (a pixel font's size also rounds up to
    // its grid): a line of 70% of the strip, in the strip's middle, stays inside it.
    label->fontSize = std::max(1, int(std::floor(strip * 0.7f)));
    auto* rt = label->gameObject()->GetComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->anchoredPosition = {pad, -(strip - float(label->fontSize)) / 2};
    rt->sizeDelta = {width - pad, float(label->fontSize)};
    label->lineSpacing = 1;
    label->alignment = TextAnchor::UpperLeft;
    label->color = Color::White();
    label->wrap = false;
    label->text = LabelText();
    if (!backing) return;
    auto* back = backing->gameObject()->GetComponent<RectTransform>();
    back->anchorMin = back->anchorMax = {0, 1};
    back->pivot = {0, 1};
    back->anchoredPosition = {0, 0};
    back->sizeDelta = {std::min(width, label->PreferredSize().x + 2 * pad), strip};
}

}  // namespace pk::game
