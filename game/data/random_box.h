#pragma once
// The two unit draws: the random box (any unit kind, equal chances) and the stage reward (a row
// of the cleared stage's enemy table). Both add the unit to the player's units, mark the player
// data for saving and show the reveal screen. Lives on the data controller's object, which
// reaches it as randomBox; the data controller's OpenRandomBox is the way in. Main thread only.
#include "engine/core/component.h"
#include "engine/core/template.h"
#include "game/data/game_types.h"

namespace pk::game {

class RandomBox : public Component {
  public:
    static constexpr int kPrice = 100;  // crystals ("GD") per box

    Template ui;  // scene-set: the reveal screen, a RandomBoxUI on its root

    // Draws any kind that has a balance row, adds it and shows the reveal (when asked to).
    void openRandomBox(bool reveal = true);
    // Draws a row of the table whose kind has a balance row, adds it and shows the reveal.
    void openChooseBox(const StageEnemyTable& table);

    // Whether some unit kind has a balance row, so that a box can be drawn at all.
    static bool AnyKindToDraw();
    // Whether some row of the table names a kind with a balance row.
    static bool AnyKindToDraw(const StageEnemyTable& table);

  private:
    void AddUnit(int unitNumber, bool reveal = true);
};

}  // namespace pk::game
