#pragma once
// A panel that takes the screen's input while it is shown (a dialog over a dimmed screen).
// When it opens, every press and drag under way beneath it is called off, so nothing under it
// acts on a gesture begun before it came; its full-screen picture stops new presses, and
// what reads fingers without the UI's events (a camera) asks AnyShown.
#include "engine/core/component.h"

namespace pk {

class ModalPanel : public Component {
  public:
    // Whether a modal panel of the running engine is shown.
    static bool AnyShown(const Engine& engine);

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace pk
