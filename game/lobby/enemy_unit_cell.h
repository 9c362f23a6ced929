#pragma once
// One enemy of the stage shown in stage select: its portrait and its tier as stars.
#include <array>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"

namespace pk::game {

class EnemyUnitCell : public Component {
  public:
    int unitNum = 0;
    int tier = 0;
    Ref<Image> portraitImage;             // scene-set
    std::array<Ref<GameObject>, 5> star;  // scene-set

    void SetCell(int unitNum, int tier);
};

// A stage button of the stage list; the button itself carries the stage number it passes.
class MissionCell : public Component {};

}  // namespace pk::game
