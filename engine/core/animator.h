#pragma once
// Animation parameters of a sprite character: named floats and triggers. The character rig
// (a component beside it) reads them each frame to pick and time its frames. A character has
// a handful of parameters, so they are kept in small flat lists.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"

namespace pk {

class Animator : public Component {
  public:
    float speed = 1;  // playback speed multiplier

    void SetFloat(std::string_view name, float value) {
        for (auto& [n, v] : floats_)
            if (n == name) {
                v = value;
                return;
            }
        floats_.emplace_back(std::string(name), value);
    }
    float GetFloat(std::string_view name) const {
        for (const auto& [n, v] : floats_)
            if (n == name) return v;
        return 0.0f;
    }
    void SetTrigger(std::string_view name) {
        if (!IsTriggerSet(name)) triggers_.emplace_back(name);
    }
    void ResetTrigger(std::string_view name) { std::erase(triggers_, name); }
    bool IsTriggerSet(std::string_view name) const {
        for (const std::string& t : triggers_)
            if (t == name) return true;
        return false;
    }
    // Reads and clears a trigger: true once per SetTrigger.
    bool ConsumeTrigger(std::string_view name) { return std::erase(triggers_, name) > 0; }

  private:
    std::vector<std::pair<std::string, float>> floats_;
    std::vector<std::string> triggers_;
};

}  // namespace pk
