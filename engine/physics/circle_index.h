#pragma once
// Where the circles of the physics world are, bucketed in a uniform grid for ray queries.
// Box2D's tree answers a short ray in a packed crowd only after visiting many overlapping
// boxes; a grid sized to the circles goes straight to the few that can be near.
//
// It is a snapshot: fill it with Add, then Build; ForEachNear then finds, among what was added,
// every circle whose bounding box overlaps a query box (and perhaps a few more). The cell size
// follows the circles (about one circle per cell, never less than their mean diameter), so
// the grid stays small however far apart they are.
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
    void ForEachNear(float loX, float loY, float hiX, float hiY, Visit&& visit);

  private:
    int Column(float x) const;
    int Row(float y) const;
    void NextQuery();

    std::vector<Circle> circles_;
    std::vector<int> cellStart_;  // per cell, into entries_, and one past the last cell
    std::vector<int> entries_;    // circle indices, cell by cell
    std::vector<uint32_t> seen_;  // per circle: the last query that visited it
    std::vector<int> scratch_;    // fill positions while building
    uint32_t query_ = 0;
    float minX_ = 0, minY_ = 0, maxX_ = -1, maxY_ = -1;  // the circles' boxes; empty at first
    float inverseCell_ = 1;
    int columns_ = 0, rows_ = 0;
};

template <class Visit>
void CircleIndex::ForEachNear(float loX, float loY, float hiX, float hiY, Visit&& visit) {
    if (columns_ == 0 || !(hiX >= minX_ && loX <= maxX_ && hiY >= minY_ && loY <= maxY_)) return;
    NextQuery();
    int c0 = Column(loX), c1 = Column(hiX), r0 = Row(loY), r1 = Row(hiY);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            int cell = r * columns_ + c;
            for (int e = cellStart_[cell]; e < cellStart_[cell + 1]; ++e) {
                int i = entries_[e];
                if (seen_[i] == query_) continue;  // a circle spanning several cells
                seen_[i] = query_;
                visit(circles_[i]);
            }
        }
}

}  // namespace pk
