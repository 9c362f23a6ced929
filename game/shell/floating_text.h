#pragma once
// Floating messages: a message is a copy of a text template made under the current scene's
// object named "Floating Text" and removed driftTime seconds later. A new message replaces the
// one showing, so quick refusals never stack banners. The component lives for the whole run
// with the data controller and follows every scene load to the new scene's parent.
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

    // Makes the message object, removing the one still showing; called by the data
    // controller's MakeFloatingText.
    void MakeFloatingText(const std::string& msg);

  protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    int sceneLoadedId_ = 0;
    Ref<GameObject> shown_;
};

// The message's own animation: it pops in, drifts upwards and fades out over its life. Its
// banner is sized to the text on one line; a text too long for the widest banner is set
// smaller, so it never wraps or spills out.
class FloatingTextMotion : public Component {
  public:
    float life = 1;         // seconds until fully faded
    float drift = 120;      // canvas units per second upwards
    float popTime = 0.1f;   // seconds of the entry
    float padding = 56;     // canvas units between the text and each side of the banner
    float minWidth = 360;   // canvas units
    float maxWidth = 1000;  // canvas units
    int smallestFont = 24;  // canvas units

    // Sizes the banner (this object's rectangle) and the label for the label's text.
    void FitToText();

  protected:
    void Update() override;

  private:
    float age_ = 0;
};

}  // namespace pk::game
