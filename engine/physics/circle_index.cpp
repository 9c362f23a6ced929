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
    // filed_ keeps its contents: Build writes every place of it it uses, and resizing an
    // array that was cleared would first fill it with blanks every step.
    circles_.clear();
    first_.clear();
    large_.clear();
    sumRadius_ = 0;
    reach_ = 0;
    columns_ = rows_ = 0;
}

void CircleIndex::Build() {
    size_t n = circles_.size();
    large_.clear();
    first_.clear();
    reach_ = 0;
    columns_ = rows_ = 0;
    if (n == 0) return;

    // Cells as wide as the circles are across on average, or wider where they are spread out.
    float loX = loX_, hiX = hiX_, loY = loY_, hiY = hiY_;
    double width = double(hiX) - loX, height = double(hiY) - loY;
    double cell = 2 * sumRadius_ / double(n);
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
        if (cellOf[i] < cells) {
            const Circle& c = circles_[i];
            filed_[--first_[cellOf[i]]] = {c.x, c.y, c.radius, uint32_t(i)};
        }
}

bool CircleIndex::Overlaps(const Circle& c, float loX, float loY, float hiX, float hiY) {
    return c.x + c.radius >= loX && c.x - c.radius <= hiX && c.y + c.radius >= loY &&
           c.y - c.radius <= hiY;
}

}  // namespace pk
