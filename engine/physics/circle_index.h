#pragma once
// Where the circles of the physics world are, bucketed in a grid for ray queries. Box2D's
// tree answers a short ray in a packed crowd only after visiting many overlapping boxes; a
// grid with cells about a circle wide goes straight to the few that can be near.
//
// It is a snapshot: fill it with Add, then Build; ForEachNear then finds, among what was added,
// every circle whose bounding box overlaps a query box (and perhaps a few more). Each circle is
// filed under the cell of its centre and queries reach out by the largest radius. The cells are
// one flat array over the box the circles span, the circles of a row of cells side by side in
// memory; circles spread far apart get wider cells, so the array never has many more cells
// than circles. A circle wider than a cell is kept aside
// and checked by every query, and a query box wider than the circles are many is answered by
// checking them all.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace pk {

class CircleCollider2D;
class GameObject;

class CircleIndex {
  public:
    struct Circle {
        float x = 0, y = 0;  // world centre
        float radius = 0;
        CircleCollider2D* collider = nullptr;
        // The collider's object, kept beside it so a query reads both without one waiting on
        // the other.
        GameObject* object = nullptr;
    };

    void Clear();
    void Add(const Circle& circle) {
        // A circle with a non-finite place or size can meet no ray; it would only spoil the
        // grid.
        if (!std::isfinite(circle.x) || !std::isfinite(circle.y) || !std::isfinite(circle.radius))
            return;
        circles_.push_back(circle);
        Circle& c = circles_.back();
        c.radius = std::max(0.0f, c.radius);
        // What Build needs of them all, gathered on the way in (the index is remade every
        // physics step).
        sumRadius_ += c.radius;
        if (circles_.size() == 1) loX_ = hiX_ = c.x, loY_ = hiY_ = c.y;
        loX_ = std::min(loX_, c.x), hiX_ = std::max(hiX_, c.x);
        loY_ = std::min(loY_, c.y), hiY_ = std::max(hiY_, c.y);
    }
    void Build();
    int size() const { return int(circles_.size()); }

    // Calls visit(const Circle&) once for each circle whose box may overlap the query box,
    // in an order that depends only on the circles and the order they were added. A visit
    // that returns a bool stops the query by returning false.
    template <class Visit>
    void ForEachNear(float loX, float loY, float hiX, float hiY, Visit&& visit) const;

    // A circle's place alone, as the cells hold it: half the size of a Circle, so a query
    // that only looks at most of what it visits reads half the memory.
    struct Place {
        float x, y, radius;
        uint32_t circle;  // which one, for circle()
    };
    const Circle& circle(const Place& place) const { return circles_[place.circle]; }
    // ForEachNear with bool visit(const Place&), in the same order.
    template <class Visit>
    void ForEachPlaceNear(float loX, float loY, float hiX, float hiY, Visit&& visit) const;

  private:
    int32_t Column(float x) const;
    int32_t Row(float y) const;
    static bool Overlaps(const Circle& c, float loX, float loY, float hiX, float hiY);
    template <class Visit, class Item>
    static bool Call(Visit& visit, const Item& item);
    // The visits off the cells' path, kept out of line so that the compiler folds the visit
    // into the one path that matters.
    template <class Visit>
    [[gnu::noinline]] static bool VisitAside(Visit& visit, const Place& place) {
        return visit(place);
    }

    std::vector<Circle> circles_;  // as added
    // The circles filed in the cells, cell by cell (row by row), each cell in the order they
    // were added; first_ holds where each cell begins, then the end.
    std::vector<Place> filed_;
    std::vector<uint32_t> first_;
    std::vector<int> large_;  // circles wider than a cell
    std::vector<uint32_t> scratch_;
    double sumRadius_ = 0;                         // of the circles added
    float loX_ = 0, loY_ = 0, hiX_ = 0, hiY_ = 0;  // the box of their centres
    float originX_ = 0, originY_ = 0;
    float inverseCell_ = 1;
    int32_t columns_ = 0, rows_ = 0;
    float reach_ = 0;  // the largest radius filed in the cells
};

inline int32_t CircleIndex::Column(float x) const {
    // Clamped into the array: a query reaching past the edge starts or ends at the edge cell,
    // and circles are only ever filed inside it.
    float f = (x - originX_) * inverseCell_;
    if (!(f > 0)) return 0;
    if (!(f < float(columns_ - 1))) return columns_ - 1;
    return int32_t(f);
}

inline int32_t CircleIndex::Row(float y) const {
    float f = (y - originY_) * inverseCell_;
    if (!(f > 0)) return 0;
    if (!(f < float(rows_ - 1))) return rows_ - 1;
    return int32_t(f);
}

template <class Visit, class Item>
bool CircleIndex::Call(Visit& visit, const Item& item) {
    if constexpr (std::is_same_v<decltype(visit(item)), bool>) {
        return visit(item);
    } else {
        visit(item);
        return true;
    }
}

template <class Visit>
void CircleIndex::ForEachPlaceNear(float loX, float loY, float hiX, float hiY,
                                   Visit&& visit) const {
    if (circles_.empty()) return;
    auto placeOf = [&](size_t i) {
        const Circle& c = circles_[i];
        return Place{c.x, c.y, c.radius, uint32_t(i)};
    };
    int32_t x0 = Column(loX - reach_), x1 = Column(hiX + reach_);
    int32_t y0 = Row(loY - reach_), y1 = Row(hiY + reach_);
    if (x0 <= x1 && y0 <= y1 &&
        (int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1) > int64_t(circles_.size())) {
        // Cheaper to check every circle than every cell of the box.
        for (size_t i = 0; i < circles_.size(); ++i)
            if (Overlaps(circles_[i], loX, loY, hiX, hiY) && !VisitAside(visit, placeOf(i))) return;
        return;
    }
    // A row's cells lie side by side in the filed array: one run of circles per row.
    for (int32_t y = y0; y <= y1; ++y) {
        size_t row = size_t(y) * size_t(columns_);
        for (uint32_t i = first_[row + size_t(x0)], end = first_[row + size_t(x1) + 1]; i < end;
             ++i)
            if (!visit(filed_[i])) return;
    }
    for (int i : large_)
        if (Overlaps(circles_[size_t(i)], loX, loY, hiX, hiY) &&
            !VisitAside(visit, placeOf(size_t(i))))
            return;
}

template <class Visit>
void CircleIndex::ForEachNear(float loX, float loY, float hiX, float hiY, Visit&& visit) const {
    ForEachPlaceNear(loX, loY, hiX, hiY,
                     [&](const Place& place) { return Call(visit, circle(place)); });
}

}  // namespace pk
