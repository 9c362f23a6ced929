#pragma once
// The battle screen's interface: the top bar, the cap-raise and lobby buttons, the sound
// buttons, the card panel, the two HP bar templates and the result panel's contents, all under
// the canvas the battle scene makes. Also registers the "Loading UI" resource.
#include "game/scenes/shell_objects.h"

namespace pk {
class Engine;
}

namespace pk::game {

struct InGameSceneParts;

// Called by the battle scene's builder once its camera, field, base, canvas and empty result
// panel exist. Fills in the interface objects and the parts' UI references.
void BuildInGameUi(Engine& engine, InGameSceneParts& parts);

}  // namespace pk::game
