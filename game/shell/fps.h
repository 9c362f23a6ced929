#pragma once
// Development aid: the frame time and rate in the top-left corner, "16.7 ms (60 fps)", in
// white, sized from the screen: a strip 2% of its height, with text that fits inside the strip
// (text twice the strip's height would spill over whatever lies below it and be cut at the
// screen's top) on a dark backing as wide as the text, so it reads over any screen. The frame time is a moving average: each frame
// moves it a tenth of the way to the frame's unscaled time, so it starts at 0 (an infinite
// rate) and settles within a few dozen frames.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace pk {
class Canvas;
class Image;
class Text;
}  // namespace pk

namespace pk::game {

class FPS : public Component {
  public:
    float deltaTime = 0;  // smoothed frame time, seconds

    // Scene-set: the label and the screen-space canvas it sits on.
    Ref<Canvas> canvas;
    Ref<Text> label;
    Ref<Image> backing;  // optional: behind the label, as wide as its text

    // "{0:0.0} ms ({1:0.} fps)" of deltaTime * 1000 and 1 / deltaTime.
    std::string LabelText() const;

  protected:
    void Update() override;
    void LateUpdate() override;
};

}  // namespace pk::game
