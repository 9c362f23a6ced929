// A side's list keeps the order units joined in and answers as a plain vector would, however
// many removals it has squeezed out.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "game/battle/unit_list.h"

namespace pk::game::testing {
namespace {

std::vector<GameObject*> Entries(const UnitList& list) {
    std::vector<GameObject*> out;
    for (const Ref<GameObject>& o : list)
        out.push_back(o.get());
    return out;
}

TEST(UnitList, AgreesWithAPlainVectorThroughRandomChanges) {
    Engine engine;
    std::vector<GameObject*> pool;
    for (int i = 0; i < 300; ++i)
        pool.push_back(engine.CreateObject("u" + std::to_string(i)));
    std::mt19937 random(9);
    UnitList list;
    std::vector<GameObject*> model;
    uint64_t version = list.version();
    for (int step = 0; step < 20000; ++step) {
        GameObject* o = pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(random)];
        int what = std::uniform_int_distribution<int>(0, 9)(random);
        if (what < 5) {  // some objects join twice, as a careless caller might add them
            list.push_back(o);
            model.push_back(o);
        } else if (what < 9) {
            auto it = std::find(model.begin(), model.end(), o);
            bool held = it != model.end();
            if (held) model.erase(it);
            ASSERT_EQ(list.erase(o), held) << "step " << step;
            if (!held) continue;
        } else if (step % 500 == 0) {
            list.clear();
            model.clear();
        } else {
            continue;
        }
        ASSERT_GT(list.version(), version) << "a change counts, step " << step;
        version = list.version();
        ASSERT_EQ(list.size(), model.size());
        ASSERT_EQ(list.empty(), model.empty());
        if (!model.empty()) {
            ASSERT_EQ(list.back().get(), model.back());
        }
        if (step % 97 == 0) {
            ASSERT_EQ(Entries(list), model) << "step " << step;
        }
    }
    ASSERT_FALSE(model.empty());
    for (size_t i = 0; i < model.size(); ++i)
        EXPECT_EQ(list[i].get(), model[i]);
    EXPECT_EQ(Entries(list), model);
}

TEST(UnitList, AnObjectGoneWithoutLeavingIsNoLongerFoundThere) {
    Engine engine;
    UnitList list;
    GameObject* a = engine.CreateObject("a");
    GameObject* b = engine.CreateObject("b");
    list.push_back(a);
    list.push_back(b);
    engine.DestroyImmediate(a);
    engine.Step(0.02f);  // freed
    EXPECT_FALSE(list.erase(a)) << "its entry holds nothing to match";
    EXPECT_EQ(list.size(), 2u) << "the list still counts what was put in, as a vector would";
    // A new object at any address joins and leaves as usual.
    GameObject* c = engine.CreateObject("c");
    list.push_back(c);
    EXPECT_TRUE(list.erase(c));
    EXPECT_TRUE(list.erase(b));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.back().get(), nullptr);
}

}  // namespace
}  // namespace pk::game::testing
