#pragma once
// The formation as a command line gives it: "unit:tier:level,..." fills the slots in order,
// e.g. "1:0:1,3:0:1,4:0:1,6:0:1". At most eight entries; tier 0..5, level 1..10.
#include <string>
#include <vector>

#include "game/data/game_types.h"

namespace pk::game {

// False with a message on bad text; rows is then unchanged. unitCount bounds the unit number.
bool ParseFormation(const std::string& text, int unitCount, std::vector<FormationRow>& rows,
                    std::string& error);

}  // namespace pk::game
