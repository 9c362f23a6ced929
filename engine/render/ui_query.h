#pragma once
// What a script driving the game from outside (the browser test) needs to know: which scene
// shows, and where a UI object is on the screen and what it says. Read only.
#include <string>

#include "engine/core/math.h"

namespace pk {

class Engine;

// One line of JSON: {"scene": NAME} and, when an active UI object's path of names from its
// canvas ends with `path` ("Start Button", "Display Name Panel/Box/Name Field"), the topmost
// such object's "rect" [x, y, width, height] in window points from the top-left (pixels times
// pointsPerPixel), the number of its shown "children", its "alpha" (as its canvas groups fade
// it) and its "text": its own label's or its first label's below it.
std::string DescribeUi(Engine& engine, const std::string& path, float pointsPerPixel);

}  // namespace pk
