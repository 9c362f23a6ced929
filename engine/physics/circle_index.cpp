#include "engine/physics/circle_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pk {

void CircleIndex::Clear() {
    circles_.clear();
    columns_ = rows_ = 0;
    minX_ = minY_ = 0;
    maxX_ = maxY_ = -1;
}

void CircleIndex::Add(const Circle& circle) {
    // A circle with a non-finite place or size can meet no ray; it would only spoil the grid.
    if (!std::isfinite(circle.x) || !std::isfinite(circle.y) || !std::isfinite(circle.radius))
        return;
    circles_.push_back(circle);
}

void CircleIndex::Build() {
    columns_ = rows_ = 0;
    if (circles_.empty()) return;
    float sumRadius = 0;
    minX_ = minY_ = std::numeric_limits<float>::max();
    maxX_ = maxY_ = std::numeric_limits<float>::lowest();
    for (const Circle& c : circles_) {
        float r = std::max(0.0f, c.radius);
        minX_ = std::min(minX_, c.x - r);
        minY_ = std::min(minY_, c.y - r);
        maxX_ = std::max(maxX_, c.x + r);
        maxY_ = std::max(maxY_, c.y + r);
        sumRadius += r;
    }
    float n = float(circles_.size());
    float width = maxX_ - minX_, height = maxY_ - minY_;
    // About one circle per cell, a cell no smaller than a circle, and no more than a few
    // cells per circle along either side (a thin row of far-apart circles).
    float cell = std::max(
        {2 * sumRadius / n, std::sqrt(width * height / n), std::max(width, height) / (2 * n + 8)});
    if (!(cell > 0) || !std::isfinite(cell)) cell = 1;
    inverseCell_ = 1 / cell;
    // The cap only matters for sizes beyond float range; the cell index saturates there.
    float most = 2 * n + 8;
    columns_ = int(std::min(width * inverseCell_, most)) + 1;
    rows_ = int(std::min(height * inverseCell_, most)) + 1;

    // Counting sort of (cell, circle) pairs: count, prefix sums, fill.
    cellStart_.assign(size_t(columns_) * rows_ + 1, 0);
    auto forEachCell = [&](const Circle& c, auto&& f) {
        float r = std::max(0.0f, c.radius);
        int c0 = Column(c.x - r), c1 = Column(c.x + r), r0 = Row(c.y - r), r1 = Row(c.y + r);
        for (int row = r0; row <= r1; ++row)
            for (int col = c0; col <= c1; ++col)
                f(row * columns_ + col);
    };
    for (const Circle& c : circles_)
        forEachCell(c, [&](int cellIndex) { ++cellStart_[cellIndex + 1]; });
    for (size_t i = 1; i < cellStart_.size(); ++i)
        cellStart_[i] += cellStart_[i - 1];
    entries_.resize(size_t(cellStart_.back()));
    std::vector<int>& next = scratch_;
    next.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (int i = 0; i < int(circles_.size()); ++i)
        forEachCell(circles_[i], [&](int cellIndex) { entries_[size_t(next[cellIndex]++)] = i; });
    seen_.assign(circles_.size(), 0);
    query_ = 0;
}

int CircleIndex::Column(float x) const {
    float f = (x - minX_) * inverseCell_;
    if (!(f > 0)) return 0;
    return f >= float(columns_ - 1) ? columns_ - 1 : int(f);
}

int CircleIndex::Row(float y) const {
    float f = (y - minY_) * inverseCell_;
    if (!(f > 0)) return 0;
    return f >= float(rows_ - 1) ? rows_ - 1 : int(f);
}

void CircleIndex::NextQuery() {
    if (++query_ == 0) {  // wrapped: old marks could pass for this query's
        std::fill(seen_.begin(), seen_.end(), 0);
        query_ = 1;
    }
}

}  // namespace pk
