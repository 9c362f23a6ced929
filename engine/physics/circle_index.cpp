#include "engine/physics/circle_index.h"

#include <algorithm>
#include <cmath>

namespace pk {

namespace {

// Cells per circle at most: a crowd fills about one cell per circle; scattered circles get
// wider cells rather than a large array of empty ones.
constexpr double kCellsPerCircle = 4;

}  // namespace

void CircleIndex::Clear() {
    circles_.clear();
    filed_.clear();
    first_.clear();
    large_.clear();
    reach_ = 0;
    columns_ = rows_ = 0;
}

void CircleIndex::Add(const Circle& circle) {
    // A circle with a non-finite place or size can meet no ray; it would only spoil the grid.
    if (!std::isfinite(circle.x) || !std::isfinite(circle.y) || !std::isfinite(circle.radius))
        return;
    Circle c = circle;
    c.radius = std::max(0.0f, c.radius);
    circles_.push_back(c);
}

void CircleIndex::Build() {
    size_t n = circles_.size();
    large_.clear();
    filed_.clear();
    first_.clear();
    reach_ = 0;
    columns_ = rows_ = 0;
    if (n == 0) return;

    // Cells as wide as the circles are across on average, or wider where they are spread out.
    double sumRadius = 0;
    float loX = circles_[0].x, hiX = loX, loY = circles_[0].y, hiY = loY;
    for (const Circle& c : circles_) {
        sumRadius += c.radius;
        loX = std::min(loX, c.x), hiX = std::max(hiX, c.x);
        loY = std::min(loY, c.y), hiY = std::max(hiY, c.y);
    }
    double width = double(hiX) - loX, height = double(hiY) - loY;
    double cell = 2 * sumRadius / double(n);
    double spread = std::sqrt(width * height / (kCellsPerCircle * double(n)));
    cell = std::max({cell, spread, std::max(width, height) / (kCellsPerCircle * double(n)), 1e-6});
    inverseCell_ = float(1 / cell);
    if (!(inverseCell_ > 0) || !std::isfinite(inverseCell_)) inverseCell_ = 1;
    float cellSize = 1 / inverseCell_;
    originX_ = loX;
    originY_ = loY;
    columns_ = int32_t(std::min(width * inverseCell_, kCellsPerCircle * double(n))) + 1;
    rows_ = int32_t(std::min(height * inverseCell_, kCellsPerCircle * double(n))) + 1;
    size_t cells = size_t(columns_) * size_t(rows_);

    // A counting sort by cell keeps the order of adding within each cell.
    std::vector<uint32_t>& cellOf = scratch_;
    cellOf.resize(n);
    first_.assign(cells + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        const Circle& c = circles_[i];
        if (c.radius > cellSize) {
            large_.push_back(int(i));
            cellOf[i] = uint32_t(cells);
            continue;
        }
        reach_ = std::max(reach_, c.radius);
        cellOf[i] = uint32_t(size_t(Row(c.y)) * size_t(columns_) + size_t(Column(c.x)));
        ++first_[cellOf[i]];
    }
    for (size_t c = 1; c <= cells; ++c)
        first_[c] += first_[c - 1];
    filed_.resize(first_[cells]);
    // Each cell's end counts down to its start as its circles are filed, last to first.
    for (size_t i = n; i-- > 0;)
        if (cellOf[i] < cells) filed_[--first_[cellOf[i]]] = circles_[i];
}

bool CircleIndex::Overlaps(const Circle& c, float loX, float loY, float hiX, float hiY) {
    return c.x + c.radius >= loX && c.x - c.radius <= hiX && c.y + c.radius >= loY &&
           c.y - c.radius <= hiY;
}

}  // namespace pk
