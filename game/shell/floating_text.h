#pragma once
// Floating messages: each message is a copy of a text template made under the current scene's
// object named "Floating Text" and removed driftTime seconds later. The component lives for the
// whole run with the data controller and follows every scene load to the new scene's parent.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/template.h"

namespace pk::game {

class FloatingText : public Component {
  public:
    static constexpr const char* kParentName = "Floating Text";

    Ref<GameObject> parentObject;  // replaced after every scene load
    Template textTemplate;         // scene-set: holds a text label and its own animation
    float driftTime = 1;           // seconds a message stays

    // Makes one message object; called by the data controller's MakeFloatingText.
    void MakeFloatingText(const std::string& msg);

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    int sceneLoadedId_ = 0;
};

// The message's own animation: it pops in, drifts upwards and fades out over its life.
class FloatingTextMotion : public Component {
  public:
    float life = 1;        // seconds until fully faded
    float drift = 120;     // canvas units per second upwards
    float popTime = 0.1f;  // seconds of the entry

  protected:
    void Update() override;

  private:
    float age_ = 0;
};

}  // namespace pk::game
