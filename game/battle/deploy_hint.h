#pragma once
// The first battle of an account tells, in one line over the cards, how to place a unit: drag
// a card onto the field. The line shows from the start until a unit stands on the field or
// the battle ends, and only in the account's first battle on this device.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace pk::game {

class DeployHint : public Component {
  public:
    static constexpr const char* kText = "카드를 끌어 전장에 놓으세요";

    // The preference that says the account has had its hint.
    static std::string ShownKey(const std::string& account);

    Ref<GameObject> line;  // scene-set: hidden until the hint shows

  protected:
    void Update() override;

  private:
    bool decided_ = false;
};

}  // namespace pk::game
