#pragma once
// Where the circles of the physics world are, bucketed in a grid for ray queries. Box2D's
// tree answers a short ray in a packed crowd only after visiting many overlapping boxes; a
// grid with cells about a circle wide goes straight to the few that can be near.
//
// It is a snapshot: fill it with Add, then Build; ForEachNear then finds, among what was added,
// every circle whose bounding box overlaps a query box (and perhaps a few more). Only occupied
// cells are stored, so circles far apart cost nothing; a circle spanning many cells is kept
// aside and checked by every query, and a query box wider than the circles are many is
// answered by checking them all.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace pk {

class CircleCollider2D;

class CircleIndex {
  public:
    struct Circle {
        float x = 0, y = 0;  // world centre
        float radius = 0;
        CircleCollider2D* collider = nullptr;
    };

    void Clear();
    void Add(const Circle& circle);
    void Build();
    int size() const { return int(circles_.size()); }

    // Calls visit(const Circle&) once for each circle whose box may overlap the query box,
    // in an order that depends only on the circles and the order they were added.
    template <class Visit>
    void ForEachNear(float loX, float loY, float hiX, float hiY, Visit&& visit);

  private:
    struct Cells {
        int32_t x0, y0, x1, y1;
        int64_t count() const { return (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1); }
    };
    struct Slot {
        uint64_t key = kEmpty;
        int begin = 0, end = 0;  // into entries_
    };
    static constexpr uint64_t kEmpty = ~uint64_t(0);
    // Beyond this many cells a circle is kept aside instead.
    static constexpr int64_t kMaxCellsPerCircle = 16;

    Cells CellsOf(float loX, float loY, float hiX, float hiY) const;
    int32_t CellOf(float v) const;
    static uint64_t Key(int32_t x, int32_t y);
    const Slot* Find(uint64_t key) const;
    static bool Overlaps(const Circle& c, float loX, float loY, float hiX, float hiY);
    void NextQuery();

    std::vector<Circle> circles_;
    std::vector<int> entries_;    // circle indices, cell by cell
    std::vector<Slot> table_;     // open addressing over occupied cells; size a power of two
    std::vector<int> large_;      // circles spanning too many cells
    std::vector<uint32_t> seen_;  // per circle: the last query that visited it
    std::vector<std::pair<uint64_t, int>> pairs_;  // scratch while building
    uint32_t query_ = 0;
    float inverseCell_ = 1;
    int occupiedCells_ = 0;
};

template <class Visit>
void CircleIndex::ForEachNear(float loX, float loY, float hiX, float hiY, Visit&& visit) {
    if (circles_.empty()) return;
    Cells q = CellsOf(loX, loY, hiX, hiY);
    if (q.count() > occupiedCells_) {
        // Cheaper to check every circle than every cell of the box.
        for (const Circle& c : circles_)
            if (Overlaps(c, loX, loY, hiX, hiY)) visit(c);
        return;
    }
    NextQuery();
    for (int32_t y = q.y0; y <= q.y1; ++y)
        for (int32_t x = q.x0; x <= q.x1; ++x)
            if (const Slot* slot = Find(Key(x, y)))
                for (int e = slot->begin; e < slot->end; ++e) {
                    int i = entries_[size_t(e)];
                    if (seen_[size_t(i)] == query_) continue;  // spans several cells
                    seen_[size_t(i)] = query_;
                    visit(circles_[size_t(i)]);
                }
    for (int i : large_)
        if (Overlaps(circles_[size_t(i)], loX, loY, hiX, hiY)) visit(circles_[size_t(i)]);
}

}  // namespace pk
