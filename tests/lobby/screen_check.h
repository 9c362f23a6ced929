#pragma once
// What a player would notice on a screen as the last layout pass left it, read from the live
// canvases: a text that spills out of its box, a part that leaves the screen, and texts that
// run into other texts or into buttons they do not belong to. Only what lies above the last
// full-screen layer (a backdrop or a dimmed panel behind a dialog) counts: that is what shows.
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace pk {
class Engine;
}

namespace pk::game::testing {

// One line per fault, naming the object by its path from its canvas.
std::vector<std::string> LookFaults(Engine& engine, Vec2 screen);

}  // namespace pk::game::testing
