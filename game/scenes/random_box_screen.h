#pragma once
// The reveal screen's template, the random box's `ui`: a dimmed world with the opening box,
// then (made visible by RandomBoxUI) rays and a glow behind the unit's figure, sparkles, the
// unit's name and the close button, on a canvas of its own that is not tagged "Canvas".
#include "engine/core/template.h"

namespace pk::game {

Template RandomBoxScreenTemplate();

}  // namespace pk::game
