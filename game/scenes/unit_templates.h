#pragma once
// The templates the battle copies: the twelve unit kinds (named "Unit001".."Unit012": the
// last three characters are the unit number), the projectile, and the floating message.
#include <vector>

#include "engine/core/template.h"

namespace pk::game {

std::vector<Template> MakeUnitTemplates();
Template MakeUnitTemplate(int unitNumber);
// Speed 15 units a second: a step stays far below the arrival distance at 60 frames a second.
Template MakeProjectileTemplate();
Template MakeFloatingTextTemplate();

}  // namespace pk::game
