#pragma once
// The scene's shared nearest-target search.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace pk {
class GameObject;
}

namespace pk::game {

class UnitList;

class FindNearbyObject : public Component {
  public:
    static Ref<FindNearbyObject> Instance;

    // The nearest unit of the other side: enemies for a friendly searcher, the friendly list
    // (the base included) for an enemy. Nearness is the distance minus half the candidate's x
    // scale; on equal keys the earlier unit in the list wins. Null when there is none. Units
    // already gone from the scene are passed over.
    GameObject* Find(GameObject* searcher, bool isFrendly);

    // The same answer by looking at every candidate in list order: what Find must agree with.
    static GameObject* Scan(const UnitList& candidates, Vec2 from);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    // Where one side's candidates stood when it was made, filed in a uniform grid, so that a
    // search looks at the cells around the searcher, ring by ring, until no farther cell can
    // hold a key as small as the best so far. Made again once the list or a watched unit's
    // place has changed since.
    struct Grid {
        struct Entry {
            float x, y;     // where the candidate stood
            uint32_t slot;  // its slot in the list, which is also its place in the order
        };
        const UnitList* list = nullptr;
        uint64_t version = 0, moves = 0;
        bool scanInstead = false;     // few candidates, or a place that is not finite
        std::vector<Entry> entries;   // by cell, each cell in list order
        std::vector<uint32_t> first;  // per cell, row by row, its first entry; then the end
        float originX = 0, originY = 0, cell = 1, inverseCell = 1;
        int32_t columns = 0, rows = 0;
        float largestHalfWidth = 0;  // of every candidate filed
        // Scratch of Make, kept so that a grid made every step allocates nothing.
        std::vector<Entry> placed;
        std::vector<uint32_t> fill;

        bool Current(const UnitList& l, uint64_t watchedMoves) const;
        void Make(const UnitList& l, uint64_t watchedMoves);
        GameObject* Nearest(Vec2 from) const;
    };
    Grid grids_[2];  // the enemies' and the friendly side's
};

}  // namespace pk::game
