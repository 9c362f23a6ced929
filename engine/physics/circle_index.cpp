#include "engine/physics/circle_index.h"

#include <algorithm>
#include <cmath>

namespace pk {

void CircleIndex::Clear() {
    circles_.clear();
    next_.clear();
    table_.clear();
    large_.clear();
    reach_ = 0;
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
    size_t n = circles_.size();
    next_.assign(n, -1);
    large_.clear();
    reach_ = 0;
    occupiedCells_ = 0;
    size_t size = 16;
    while (size < 2 * n)
        size *= 2;
    table_.assign(size, Slot{});
    if (n == 0) return;

    // Cells as wide as the circles are across on average.
    double sumRadius = 0;
    for (const Circle& c : circles_)
        sumRadius += c.radius;
    float cell = float(2 * sumRadius / double(n));
    inverseCell_ = cell > 0 && std::isfinite(1 / cell) ? 1 / cell : 1;
    cell = 1 / inverseCell_;

    // Filed last to first, so each cell lists its circles in the order they were added.
    for (size_t i = n; i-- > 0;) {
        const Circle& c = circles_[i];
        if (c.radius > cell) {
            large_.push_back(int(i));
            continue;
        }
        reach_ = std::max(reach_, c.radius);
        uint64_t key = Key(CellOf(c.x), CellOf(c.y));
        size_t s = Home(key);
        while (table_[s].key != kEmpty && table_[s].key != key)
            s = (s + 1) & (size - 1);
        if (table_[s].key == kEmpty) {
            table_[s].key = key;
            ++occupiedCells_;
        }
        next_[i] = table_[s].first;
        table_[s].first = int(i);
    }
    std::reverse(large_.begin(), large_.end());
}

int CircleIndex::FirstIn(int32_t x, int32_t y) const {
    uint64_t key = Key(x, y);
    size_t mask = table_.size() - 1;
    for (size_t s = Home(key);; s = (s + 1) & mask) {
        if (table_[s].key == key) return table_[s].first;
        if (table_[s].key == kEmpty) return -1;
    }
}

int32_t CircleIndex::CellOf(float v) const {
    // Saturates far out; the mapping stays monotonic, so nothing in reach is missed there.
    constexpr float kLimit = 1e9f;
    float f = v * inverseCell_;
    if (!(f > -kLimit)) return int32_t(-kLimit);
    if (!(f < kLimit)) return int32_t(kLimit);
    auto cell = int32_t(f);  // rounded towards zero; std::floor is a library call here
    return float(cell) > f ? cell - 1 : cell;
}

uint64_t CircleIndex::Key(int32_t x, int32_t y) {
    return uint64_t(uint32_t(x)) << 32 | uint32_t(y);
}

size_t CircleIndex::Home(uint64_t key) const {
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & (table_.size() - 1);
}

bool CircleIndex::Overlaps(const Circle& c, float loX, float loY, float hiX, float hiY) {
    return c.x + c.radius >= loX && c.x - c.radius <= hiX && c.y + c.radius >= loY &&
           c.y - c.radius <= hiY;
}

}  // namespace pk
