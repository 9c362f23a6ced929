#pragma once
// Where the circles of the physics world are, bucketed in a grid for ray queries. Box2D's
// tree answers a short ray in a packed crowd only after visiting many overlapping boxes; a
// grid with cells about a circle wide goes straight to the few that can be near.
//
// It is a snapshot: fill it with Add, then Build; ForEachNear then finds, among what was added,
// every circle whose bounding box overlaps a query box (and perhaps a few more). Each circle is
// filed under the cell of its centre and queries reach out by the largest radius. The cells are
// one flat array over the box the circles span; circles spread far apart get wider cells, so
// the array never has many more cells than circles. A circle wider than a cell is kept aside
// and checked by every query, and a query box wider than the circles are many is answered by
// checking them all.
#include <cstddef>
#include <cstdint>
#include <type_traits>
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
    // in an order that depends only on the circles and the order they were added. A visit
    // that returns a bool stops the query by returning false.
    template <class Visit>
    void ForEachNear(float loX, float loY, float hiX, float hiY, Visit&& visit) const;

  private:
    int32_t Column(float x) const;
    int32_t Row(float y) const;
    static bool Overlaps(const Circle& c, float loX, float loY, float hiX, float hiY);
    template <class Visit>
    static bool Call(Visit& visit, const Circle& c);

    std::vector<Circle> circles_;
    std::vector<int> next_;   // per circle: the next one in its cell, or -1
    std::vector<int> cells_;  // per cell, row by row: its first circle, or -1
    std::vector<int> large_;  // circles wider than a cell
    float originX_ = 0, originY_ = 0;
    float inverseCell_ = 1;
    int32_t columns_ = 0, rows_ = 0;
    float reach_ = 0;  // the largest radius filed in the cells
};

template <class Visit>
bool CircleIndex::Call(Visit& visit, const Circle& c) {
    if constexpr (std::is_same_v<decltype(visit(c)), bool>) {
        return visit(c);
    } else {
        visit(c);
        return true;
    }
}

template <class Visit>
void CircleIndex::ForEachNear(float loX, float loY, float hiX, float hiY, Visit&& visit) const {
    if (circles_.empty()) return;
    int32_t x0 = Column(loX - reach_), x1 = Column(hiX + reach_);
    int32_t y0 = Row(loY - reach_), y1 = Row(hiY + reach_);
    if (x0 <= x1 && y0 <= y1 &&
        (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1) > int64_t(circles_.size())) {
        // Cheaper to check every circle than every cell of the box.
        for (const Circle& c : circles_)
            if (Overlaps(c, loX, loY, hiX, hiY) && !Call(visit, c)) return;
        return;
    }
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            for (int i = cells_[size_t(y) * size_t(columns_) + size_t(x)]; i >= 0;
                 i = next_[size_t(i)])
                if (!Call(visit, circles_[size_t(i)])) return;
    for (int i : large_)
        if (Overlaps(circles_[size_t(i)], loX, loY, hiX, hiY) && !Call(visit, circles_[size_t(i)]))
            return;
}

}  // namespace pk
