#include "engine/physics/circle_index.h"

#include <algorithm>
#include <cmath>

namespace pk {

void CircleIndex::Clear() {
    circles_.clear();
    entries_.clear();
    table_.clear();
    large_.clear();
    occupiedCells_ = 0;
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
    entries_.clear();
    table_.clear();
    large_.clear();
    occupiedCells_ = 0;
    seen_.assign(circles_.size(), 0);
    query_ = 0;
    if (circles_.empty()) return;

    // Cells as wide as the circles are across on average.
    double sumRadius = 0;
    for (const Circle& c : circles_)
        sumRadius += c.radius;
    float cell = float(2 * sumRadius / double(circles_.size()));
    inverseCell_ = cell > 0 && std::isfinite(1 / cell) ? 1 / cell : 1;

    // (cell, circle) pairs sorted by cell; equal cells keep the circles' order.
    pairs_.clear();
    for (int i = 0; i < int(circles_.size()); ++i) {
        const Circle& c = circles_[size_t(i)];
        Cells cells = CellsOf(c.x - c.radius, c.y - c.radius, c.x + c.radius, c.y + c.radius);
        if (cells.count() > kMaxCellsPerCircle) {
            large_.push_back(i);
            continue;
        }
        for (int32_t y = cells.y0; y <= cells.y1; ++y)
            for (int32_t x = cells.x0; x <= cells.x1; ++x)
                pairs_.emplace_back(Key(x, y), i);
    }
    std::sort(pairs_.begin(), pairs_.end());

    size_t distinct = 0;
    for (size_t i = 0; i < pairs_.size(); ++i)
        if (i == 0 || pairs_[i].first != pairs_[i - 1].first) ++distinct;
    size_t size = 16;
    while (size < 2 * distinct)
        size *= 2;
    table_.assign(size, Slot{});
    entries_.reserve(pairs_.size());
    for (size_t i = 0; i < pairs_.size();) {
        size_t j = i;
        while (j < pairs_.size() && pairs_[j].first == pairs_[i].first)
            entries_.push_back(pairs_[j++].second);
        uint64_t key = pairs_[i].first;
        size_t s = size_t(key * 0x9E3779B97F4A7C15ull >> 32) & (size - 1);
        while (table_[s].key != kEmpty)
            s = (s + 1) & (size - 1);
        table_[s] = {key, int(i), int(j)};
        i = j;
    }
    occupiedCells_ = int(distinct);
}

const CircleIndex::Slot* CircleIndex::Find(uint64_t key) const {
    size_t mask = table_.size() - 1;
    if (table_.empty()) return nullptr;
    for (size_t s = size_t(key * 0x9E3779B97F4A7C15ull >> 32) & mask;; s = (s + 1) & mask) {
        if (table_[s].key == key) return &table_[s];
        if (table_[s].key == kEmpty) return nullptr;
    }
}

int32_t CircleIndex::CellOf(float v) const {
    // Saturates far out; the mapping stays monotonic, so overlapping boxes still share cells.
    constexpr float kLimit = 1e9f;
    float f = std::floor(v * inverseCell_);
    if (!(f > -kLimit)) return int32_t(-kLimit);
    return f < kLimit ? int32_t(f) : int32_t(kLimit);
}

CircleIndex::Cells CircleIndex::CellsOf(float loX, float loY, float hiX, float hiY) const {
    return {CellOf(loX), CellOf(loY), CellOf(hiX), CellOf(hiY)};
}

uint64_t CircleIndex::Key(int32_t x, int32_t y) {
    return uint64_t(uint32_t(x)) << 32 | uint32_t(y);
}

bool CircleIndex::Overlaps(const Circle& c, float loX, float loY, float hiX, float hiY) {
    return c.x + c.radius >= loX && c.x - c.radius <= hiX && c.y + c.radius >= loY &&
           c.y - c.radius <= hiY;
}

void CircleIndex::NextQuery() {
    if (++query_ == 0) {  // wrapped: old marks could pass for this query's
        std::fill(seen_.begin(), seen_.end(), 0);
        query_ = 1;
    }
}

}  // namespace pk
