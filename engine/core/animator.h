#pragma once
// Animation parameters of a sprite character: named floats and triggers. The character rig
// (a component beside it) reads them each frame to pick and time its frames.
#include <map>
#include <string>

#include "engine/core/component.h"

namespace pk {

class Animator : public Component {
  public:
    float speed = 1;  // playback speed multiplier

    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    float GetFloat(const std::string& name) const {
        auto it = floats_.find(name);
        return it == floats_.end() ? 0.0f : it->second;
    }
    void SetTrigger(const std::string& name) { triggers_[name] = true; }
    void ResetTrigger(const std::string& name) { triggers_.erase(name); }
    bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) > 0; }
    // Reads and clears a trigger: true once per SetTrigger.
    bool ConsumeTrigger(const std::string& name) { return triggers_.erase(name) > 0; }

  private:
    std::map<std::string, float> floats_;
    std::map<std::string, bool> triggers_;
};

}  // namespace pk
