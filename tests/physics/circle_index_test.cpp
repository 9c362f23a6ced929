/*
 * Compares the circle index with a plain check of each circle. Circles are added, Build is called,
 * and ForEachNear then reports those near a query box. Circles whose boxes meet the query must
 * come exactly once, while others may come too, but not twice. The second test covers the index
 * when it is empty, unbuilt, cleared or given numbers that are not finite.
 */
#include "engine/physics/circle_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace pk::testing {
namespace {

using Circle = CircleIndex::Circle;

// Edges that just touch count as overlapping, so a circle of radius 0 is found by a query of size
// 0 at the same point.
bool BoxesOverlap(const Circle& c, float loX, float loY, float hiX, float hiY) {
    return c.x + c.radius >= loX && c.x - c.radius <= hiX && c.y + c.radius >= loY &&
           c.y - c.radius <= hiY;
}

// Each circle stands for itself by its index, kept in the collider field (never followed).
CircleCollider2D* Tag(int i) {
    // The index is shifted by one so that circle 0 does not become a null pointer.
    return reinterpret_cast<CircleCollider2D*>(std::uintptr_t(i + 1));
}

std::vector<Circle> Crowd(int n, float side, float radius) {
    // A fixed seed gives the same crowd on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(0, side);
    std::vector<Circle> out;
    for (int i = 0; i < n; ++i)
        out.push_back({place(random), place(random), radius});
    return out;
}

TEST(CircleIndexTest, VisitsEveryCircleWhoseBoxMeetsTheQueryExactlyOnce) {
    struct Layout {
        const char* label;
        std::vector<Circle> circles;
    };
    std::vector<Circle> mixed = Crowd(200, 20, 0.3f);
    mixed.push_back({10, 10, 6});     // spans many cells
    mixed.push_back({-3, 4, 0});      // a point
    mixed.push_back({30, -2, 0.5f});  // apart from the rest
    std::vector<Circle> row;
    // Fifty circles spread over 49000 units: nearly all of the space between them is empty.
    for (int i = 0; i < 50; ++i)
        row.push_back({i * 1000.0f, 0, 0.5f});
    const Layout layouts[] = {
        {"packed crowd", Crowd(1000, 30, 0.5f)},
        {"mixed sizes", mixed},
        {"thin far-apart row", row},
        {"two circles a million apart", {{-1e6f, 3, 0.5f}, {1e6f, -3, 0.5f}}},
        {"one circle", {{2, 2, 1}}},
        {"all at one point", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}},
    };
    std::mt19937 random(11);
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.label);
        CircleIndex index;
        for (size_t i = 0; i < layout.circles.size(); ++i) {
            Circle c = layout.circles[i];
            c.collider = Tag(int(i));
            index.Add(c);
        }
        index.Build();
        // Query boxes around the circles' extent, from points to boxes larger than it all.
        float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
        // One range serves both axes, so queries for the thin row also fall well above and below
        // it.
        for (const Circle& c : layout.circles) {
            lo = std::min({lo, c.x - c.radius, c.y - c.radius});
            hi = std::max({hi, c.x + c.radius, c.y + c.radius});
        }
        // The added 1 keeps the range from being empty when all circles are points at one place
        // and hi equals lo.
        float margin = (hi - lo) * 0.1f + 1;
        std::uniform_real_distribution<float> place(lo - margin, hi + margin);
        const float sizes[] = {0, 0.5f, 3, (hi - lo) * 0.3f, (hi - lo) * 2 + 10};
        for (int q = 0; q < 300; ++q) {
            // The five sizes take turns, 60 queries each. For the single circle the extent is 2,
            // so the largest box is 2 * 2 + 10 = 14 wide.
            float x = place(random), y = place(random), size = sizes[q % 5];
            std::map<std::uintptr_t, int> visits;
            index.ForEachNear(x, y, x + size, y + size, [&](const Circle& c) {
                ++visits[reinterpret_cast<std::uintptr_t>(c.collider)];
            });
            for (size_t i = 0; i < layout.circles.size(); ++i) {
                // Tags start at 1, hence i + 1. The count is looked up first because indexing the
                // map would add an entry.
                int seen = visits.count(i + 1) ? visits[i + 1] : 0;
                if (BoxesOverlap(layout.circles[i], x, y, x + size, y + size))
                    ASSERT_EQ(seen, 1) << "circle " << i << " query " << q;
                else
                    ASSERT_LE(seen, 1) << "circle " << i << " query " << q;
            }
        }
    }
}

TEST(CircleIndexTest, EmptyOrClearedIndexFindsNothingAndNonFiniteCirclesAreLeftOut) {
    CircleIndex index;
    int visits = 0;
    auto count = [&](const Circle&) { ++visits; };
    // Asked before any Build, the index must answer with nothing instead of reading cells that
    // were never made.
    index.ForEachNear(-1e9f, -1e9f, 1e9f, 1e9f, count);
    index.Build();
    index.ForEachNear(-1e9f, -1e9f, 1e9f, 1e9f, count);
    EXPECT_EQ(visits, 0);

    float nan = std::numeric_limits<float>::quiet_NaN();
    float inf = std::numeric_limits<float>::infinity();
    // One bad value is enough to drop a circle, be it x, y or the radius. Of these four the last
    // alone stays.
    index.Add({nan, 0, 1, Tag(0)});
    index.Add({0, inf, 1, Tag(1)});
    index.Add({0, 0, nan, Tag(2)});
    index.Add({5, 5, 1, Tag(3)});
    index.Build();
    EXPECT_EQ(index.size(), 1);
    std::vector<CircleCollider2D*> found;
    index.ForEachNear(-1e9f, -1e9f, 1e9f, 1e9f,
                      [&](const Circle& c) { found.push_back(c.collider); });
    EXPECT_EQ(found, std::vector<CircleCollider2D*>{Tag(3)});

    // The index held a circle until now, so Clear and Build must drop the old contents. The
    // counter is still 0, as the query above used another callback.
    index.Clear();
    index.Build();
    index.ForEachNear(-1e9f, -1e9f, 1e9f, 1e9f, count);
    EXPECT_EQ(visits, 0);
}

}  // namespace
}  // namespace pk::testing
