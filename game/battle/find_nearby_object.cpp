#include "game/battle/find_nearby_object.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/battle/in_game_controller.h"

namespace pk::game {
namespace {

// Below this many candidates the plain scan is quicker than any grid.
constexpr size_t kFewestForGrid = 48;
// Candidates per cell, about.
constexpr float kPerCell = 2;

float KeyOf(Vec2 from, const GameObject* o) {
    return Distance(from, o->position()) - o->localScale.x / 2;
}

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

Ref<FindNearbyObject> FindNearbyObject::Instance;

void FindNearbyObject::Awake() {
    Instance = this;
}

void FindNearbyObject::OnDestroy() {
    if (Instance.get() == this) Instance.reset();
}

GameObject* FindNearbyObject::Scan(const UnitList& candidates, Vec2 from) {
    // One pass for the first minimum gives what a stable sort's first element would.
    GameObject* best = nullptr;
    float bestKey = 0;
    for (const Ref<GameObject>& candidate : candidates) {
        // A unit gone from the scene has no position to rank; it cannot be a target.
        GameObject* o = candidate.get();
        if (!o) continue;
        float key = KeyOf(from, o);
        if (!best || key < bestKey) {
            best = o;
            bestKey = key;
        }
    }
    return best;
}

GameObject* FindNearbyObject::Find(GameObject* searcher, bool isFrendly) {
    InGameController* battle = InGameController::Instance.get();
    if (!battle || !searcher) return nullptr;
    const UnitList& candidates = isFrendly ? battle->enemyList : battle->friendlyList;
    if (candidates.empty()) return nullptr;
    Vec2 from = searcher->position();
    Grid& grid = grids_[isFrendly ? 0 : 1];
    uint64_t moves = engine().watchedMoves();
    if (!grid.Current(candidates, moves)) grid.Make(candidates, moves);
    if (grid.scanInstead || !Finite(from)) return Scan(candidates, from);
    return grid.Nearest(from);
}

bool FindNearbyObject::Grid::Current(const UnitList& l, uint64_t watchedMoves) const {
    return list == &l && version == l.version() && moves == watchedMoves;
}

void FindNearbyObject::Grid::Make(const UnitList& l, uint64_t watchedMoves) {
    list = &l;
    version = l.version();
    moves = watchedMoves;
    entries.clear();
    first.clear();
    scanInstead = l.size() < kFewestForGrid;
    if (scanInstead) return;

    const auto& slots = l.slots();
    placed.clear();
    float loX = std::numeric_limits<float>::max(), loY = loX;
    float hiX = std::numeric_limits<float>::lowest(), hiY = hiX;
    largestHalfWidth = std::numeric_limits<float>::lowest();
    for (size_t i = 0; i < slots.size(); ++i) {
        const GameObject* o = slots[i].object.get();
        if (!o) continue;
        Vec2 p = o->position();
        float half = o->localScale.x / 2;
        if (!Finite(p) || !std::isfinite(half)) {
            // The scan's answer around a place that is not a number is its own; keep to it.
            scanInstead = true;
            return;
        }
        placed.push_back({p.x, p.y, uint32_t(i)});
        loX = std::min(loX, p.x), hiX = std::max(hiX, p.x);
        loY = std::min(loY, p.y), hiY = std::max(hiY, p.y);
        largestHalfWidth = std::max(largestHalfWidth, half);
    }
    if (placed.empty()) {
        scanInstead = true;
        return;
    }
    double width = double(hiX) - loX, height = double(hiY) - loY;
    double side = std::sqrt(std::max(width * height, 1e-12) * kPerCell / double(placed.size()));
    side = std::max({side, std::max(width, height) / double(placed.size()), 1e-3});
    cell = float(side);
    inverseCell = 1 / cell;
    originX = loX;
    originY = loY;
    columns = int32_t(std::min(width * inverseCell, double(placed.size()))) + 1;
    rows = int32_t(std::min(height * inverseCell, double(placed.size()))) + 1;

    // A counting sort by cell keeps list order within each cell.
    auto cellOf = [&](const Entry& e) {
        auto cx = std::clamp(int32_t((e.x - originX) * inverseCell), 0, columns - 1);
        auto cy = std::clamp(int32_t((e.y - originY) * inverseCell), 0, rows - 1);
        return size_t(cy) * size_t(columns) + size_t(cx);
    };
    first.assign(size_t(columns) * size_t(rows) + 1, 0);
    for (const Entry& e : placed)
        ++first[cellOf(e) + 1];
    for (size_t c = 1; c < first.size(); ++c)
        first[c] += first[c - 1];
    entries.resize(placed.size());
    fill.assign(first.begin(), first.end() - 1);
    for (const Entry& e : placed)
        entries[fill[cellOf(e)]++] = e;
}

GameObject* FindNearbyObject::Grid::Nearest(Vec2 from) const {
    const auto& slots = list->slots();
    int32_t cx = std::clamp(int32_t(std::floor((from.x - originX) * inverseCell)), 0, columns - 1);
    int32_t cy = std::clamp(int32_t(std::floor((from.y - originY) * inverseCell)), 0, rows - 1);
    GameObject* best = nullptr;
    float bestKey = 0;
    uint32_t bestSlot = 0;
    auto visitCell = [&](int32_t x, int32_t y) {
        size_t c = size_t(y) * size_t(columns) + size_t(x);
        for (uint32_t i = first[c]; i < first[c + 1]; ++i) {
            const Entry& e = entries[i];
            GameObject* o = slots[e.slot].object.get();
            if (!o) continue;
            float key = KeyOf(from, o);
            // The scan keeps the first of equal keys in list order.
            if (!best || key < bestKey || (key == bestKey && e.slot < bestSlot)) {
                best = o;
                bestKey = key;
                bestSlot = e.slot;
            }
        }
    };
    // Float rounding in cell edges and distances stays far below this share of a cell.
    const float slack = cell / 64;
    for (int32_t r = 0;; ++r) {
        int32_t x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r;
        for (int32_t y = std::max(y0, 0); y <= std::min(y1, rows - 1); ++y) {
            bool edgeRow = y == y0 || y == y1;
            for (int32_t x = std::max(x0, 0); x <= std::min(x1, columns - 1); ++x)
                if (edgeRow || x == x0 || x == x1) visitCell(x, y);
        }
        // Every cell not yet looked at lies beyond one of the square's sides; the nearest of
        // those sides bounds how near any of them can be.
        float beyond = std::numeric_limits<float>::infinity();
        if (x0 > 0) beyond = std::min(beyond, from.x - (originX + float(x0) * cell));
        if (x1 < columns - 1) beyond = std::min(beyond, originX + float(x1 + 1) * cell - from.x);
        if (y0 > 0) beyond = std::min(beyond, from.y - (originY + float(y0) * cell));
        if (y1 < rows - 1) beyond = std::min(beyond, originY + float(y1 + 1) * cell - from.y);
        if (beyond == std::numeric_limits<float>::infinity()) break;  // all looked at
        if (best && beyond - slack - beyond * 1e-5f - largestHalfWidth > bestKey) break;
    }
    return best;
}

}  // namespace pk::game
