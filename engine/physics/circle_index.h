#pragma once
// Where the circles of the physics world are, bucketed in a grid for ray queries. Box2D's
// tree answers a short ray in a packed crowd only after visiting many overlapping boxes; a
// grid with cells about a circle wide goes straight to the few that can be near.
//
// It is a snapshot: fill it with Add, then Build; ForEachNear then finds, among what was added,
// every circle whose bounding box overlaps a query box (and perhaps a few more). Each circle is
// filed under the cell of its centre and queries reach out by the largest radius; only
// occupied cells are stored, so circles far apart cost nothing. A circle wider than a cell is
// kept aside and checked by every query, and a query box wider than the circles are many is
// answered by checking them all.
#include <cstddef>
#include <cstdint>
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
    void ForEachNear(float loX, float loY, float hiX, float hiY, Visit&& visit) const;

  private:
    struct Slot {
        uint64_t key = kEmpty;
        int first = -1;  // circle index; the rest follow through next_
    };
    static constexpr uint64_t kEmpty = ~uint64_t(0);

    int32_t CellOf(float v) const;
    static uint64_t Key(int32_t x, int32_t y);
    size_t Home(uint64_t key) const;
    int FirstIn(int32_t x, int32_t y) const;
    static bool Overlaps(const Circle& c, float loX, float loY, float hiX, float hiY);

    std::vector<Circle> circles_;
    std::vector<int> next_;    // per circle: the next one in its cell, or -1
    std::vector<Slot> table_;  // open addressing over occupied cells; size a power of two
    std::vector<int> large_;   // circles wider than a cell
    float inverseCell_ = 1;
    float reach_ = 0;  // the largest radius filed in the cells
    int occupiedCells_ = 0;
};

template <class Visit>
void CircleIndex::ForEachNear(float loX, float loY, float hiX, float hiY, Visit&& visit) const {
    if (circles_.empty()) return;
    int32_t x0 = CellOf(loX - reach_), x1 = CellOf(hiX + reach_);
    int32_t y0 = CellOf(loY - reach_), y1 = CellOf(hiY + reach_);
    if ((int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1) > occupiedCells_) {
        // Cheaper to check every circle than every cell of the box.
        for (const Circle& c : circles_)
            if (Overlaps(c, loX, loY, hiX, hiY)) visit(c);
        return;
    }
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            for (int i = FirstIn(x, y); i >= 0; i = next_[size_t(i)])
                visit(circles_[size_t(i)]);
    for (int i : large_)
        if (Overlaps(circles_[size_t(i)], loX, loY, hiX, hiY)) visit(circles_[size_t(i)]);
}

}  // namespace pk
