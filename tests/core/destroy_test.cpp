#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace pk {
namespace {

// The counts live in the test, so they can be read after the component is gone; a null pointer
// leaves that hook uncounted.
struct Counter : Component {
    int* updates = nullptr;
    int* destroyed = nullptr;
    void Update() override {
        if (updates) ++*updates;
    }
    void OnDestroy() override {
        if (destroyed) ++*destroyed;
    }
};

TEST(DestroyTest, HandlesReportDestructionAtEndOfFrame) {
    Engine engine;
    GameObject* o = engine.CreateObject("unit");
    GameObject* child = engine.CreateObject("bar", o);
    Ref<GameObject> handle = o;
    int updates = 0;
    // The component sits on the child, so its handle turning false shows that destroying the
    // parent takes the subtree along.
    Ref<Counter> comp = child->AddComponent<Counter>();
    comp->updates = &updates;
    engine.Destroy(o);
    // Still there until the frame ends, but already out of lookups.
    EXPECT_TRUE(handle);
    EXPECT_TRUE(o->destroyPending());
    engine.Step(0.016f);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(comp);
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(updates, 0) << "a component destroyed before the frame must not update";
}

TEST(DestroyTest, DestroyedDuringFrameGetsNoFurtherHooks) {
    Engine engine;
    GameObject* victim = engine.CreateObject("victim");
    int destroyed = 0;
    Counter* vc = victim->AddComponent<Counter>();
    vc->destroyed = &destroyed;
    struct Killer : Component {
        GameObject* target;
        void Update() override { engine().Destroy(target); }
    };
    // The killer is made after the victim, so the victim updates first in frame 1.
    engine.CreateObject("killer")->AddComponent<Killer>()->target = victim;
    Ref<Counter> handle = vc;
    engine.Step(0.016f);
    EXPECT_FALSE(handle);
    EXPECT_EQ(destroyed, 1);
}

TEST(DestroyTest, DelayedDestroyWaitsForEngineTime) {
    Engine engine;
    Ref<GameObject> o = engine.CreateObject("corpse");
    engine.Destroy(o.get(), 1.5f);
    int frames = 0;
    // The cap of 1000 keeps the test from hanging if the object never goes. 15 frames of 0.1 s
    // make up the 1.5 s delay, and removal falls in that same frame.
    while (o && frames < 1000) {
        engine.Step(0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, 15);
}

TEST(DestroyTest, RemovingAComponentKeepsTheObject) {
    Engine engine;
    GameObject* o = engine.CreateObject("o");
    int destroyed = 0;
    Counter* c = o->AddComponent<Counter>();
    c->destroyed = &destroyed;
    Ref<Counter> handle = c;
    engine.Destroy(c);
    EXPECT_EQ(o->GetComponent<Counter>(), nullptr);
    engine.Step(0.016f);
    EXPECT_FALSE(handle);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(engine.Find("o"), o);
}

TEST(DestroyTest, DestroyHookMayDestroyOthers) {
    Engine engine;
    struct Chain : Component {
        GameObject* next = nullptr;
        // Runs while a is being removed, so b is queued in the middle of the clean-up; the single
        // Step must still finish both.
        void OnDestroy() override {
            if (next) engine().Destroy(next);
        }
    };
    GameObject* a = engine.CreateObject("a");
    GameObject* b = engine.CreateObject("b");
    a->AddComponent<Chain>()->next = b;
    Ref<GameObject> hb = b;
    engine.Destroy(a);
    engine.Step(0.016f);
    EXPECT_FALSE(hb);
    EXPECT_EQ(engine.objectCount(), 0);
}

// Asks for its own object's (or its parent's) immediate end from one of its hooks.
struct SelfDestroyer : Component {
    enum class When { Update, Start, OnDisable, TimedCall } when = When::Update;
    GameObject* target = nullptr;
    bool* waiting = nullptr;  // set after the call: the hook's object is still there, pending
    // Update runs every frame and OnDisable can come again during removal, so without this flag a
    // second error could be logged where the test expects exactly one.
    bool asked = false;
    void Ask() {
        if (asked) return;
        asked = true;
        engine().DestroyImmediate(target);
        // Reading gameObject() here relies on the refusal: had the call freed the object, this
        // line would touch dead memory.
        if (waiting) *waiting = gameObject()->destroyPending();
    }
    void Start() override {
        if (when == When::Start) Ask();
        // The 0.01 s delay is shorter than a 0.016 s frame, so the call is due by the second Step.
        if (when == When::TimedCall) Invoke("Ask", 0.01f, [this] { Ask(); });
    }
    void Update() override {
        if (when == When::Update) Ask();
    }
    void OnDisable() override {
        if (when == When::OnDisable) Ask();
    }
};

TEST(DestroyTest, ImmediateDestroyInsideOwnHooksIsRefusedAndLogged) {
    using When = SelfDestroyer::When;
    for (When when : {When::Update, When::Start, When::OnDisable, When::TimedCall})
        for (bool parent : {false, true}) {
            SCOPED_TRACE(testing::Message() << int(when) << (parent ? " parent" : " self"));
            Engine engine;
            std::vector<std::string> errors;
            auto previous = log::SetCapture([&](log::Level level, std::string_view line) {
                if (level == log::Level::Error) errors.emplace_back(line);
            });
            GameObject* root = engine.CreateObject("root");
            // self hangs under root, so ending root would free self as well; both targets must be
            // refused.
            GameObject* self = engine.CreateObject("self", root);
            auto* d = self->AddComponent<SelfDestroyer>();
            bool waiting = false;
            d->when = when;
            d->target = parent ? root : self;
            d->waiting = &waiting;
            Ref<GameObject> handle = self;
            engine.Step(0.016f);
            if (when == When::OnDisable) self->SetActive(false);
            if (when == When::TimedCall) engine.Step(0.016f);
            EXPECT_TRUE(waiting) << "not freed from under its own hook";
            engine.Step(0.016f);
            // The capture refers to the local errors vector, so it is put back before ASSERT_EQ
            // can leave the function.
            log::SetCapture(previous);
            EXPECT_FALSE(handle) << "gone at the end of the frame instead";
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("refused inside its own hooks"), std::string::npos)
                << errors[0];
        }
}

TEST(DestroyTest, ImmediateDestroyOfAnotherObjectIsImmediate) {
    Engine engine;
    GameObject* other = engine.CreateObject("other");
    Ref<GameObject> handle = other;
    auto* d = engine.CreateObject("caller")->AddComponent<SelfDestroyer>();
    d->target = other;
    engine.Step(0.016f);
    EXPECT_FALSE(handle);
}

TEST(GameObjectTree, AParentThatWouldMakeALoopIsRefusedWithAnError) {
    Engine engine;
    GameObject* root = engine.CreateObject("root");
    GameObject* child = engine.CreateObject("child", root);
    GameObject* grandchild = engine.CreateObject("grandchild", child);
    std::vector<std::string> errors;
    auto previous = log::SetCapture([&](log::Level level, std::string_view line) {
        if (level == log::Level::Error) errors.emplace_back(line);
    });
    // root is already above grandchild, so this would close a ring, and the next call would make
    // root its own parent. Both must leave the tree unchanged and log one error apiece.
    root->SetParent(grandchild, true);
    root->SetParent(root, true);
    log::SetCapture(previous);
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(grandchild->parent(), child);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("refused"), std::string::npos) << errors[0];
    engine.Step(0.016f);  // the tree is still walkable
    engine.Destroy(root);
    engine.Step(0.016f);
}

// Child lists against a plain list kept alongside, through joins, destroys (immediate and at
// the end of a frame), moves between parents and sibling moves, read back only now and then
// so that the leavers' holes pile up between reads.
TEST(GameObjectTree, ChildListsKeepTheirOrderThroughJoinsLeavesAndMoves) {
    Engine engine;
    GameObject* parents[2] = {engine.CreateObject("a"), engine.CreateObject("b")};
    std::vector<GameObject*> expected[2];
    std::mt19937 random(5);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    auto leave = [&](GameObject* o) {
        for (auto& list : expected)
            std::erase(list, o);
    };
    std::vector<GameObject*> dueToGo;
    int made = 0;
    for (int op = 0; op < 4000; ++op) {
        int side = pick(2);
        std::vector<GameObject*>& list = expected[side];
        int what = list.empty() ? 0 : pick(7);
        if (what <= 1) {
            list.push_back(engine.CreateObject("c" + std::to_string(made++), parents[side]));
        } else {
            GameObject* o = list[size_t(pick(int(list.size())))];
            if (what == 2) {
                leave(o);
                engine.DestroyImmediate(o);
            } else if (what == 3) {
                leave(o);
                engine.Destroy(o);
                dueToGo.push_back(o);
            } else if (what == 4) {
                leave(o);
                o->SetParent(parents[1 - side]);
                expected[1 - side].push_back(o);
            } else if (what == 5) {
                leave(o);
                o->SetAsFirstSibling();
                list.insert(list.begin(), o);
            } else {
                leave(o);
                o->SetAsLastSibling();
                list.push_back(o);
            }
        }
        if (pick(50) == 0) {
            engine.Step(0.016f);  // the end-of-frame destroys leave their parents
            dueToGo.clear();
        }
        if (pick(20) == 0 && dueToGo.empty()) {
            SCOPED_TRACE(::testing::Message() << "after operation " << op);
            for (int p = 0; p < 2; ++p) {
                ASSERT_EQ(parents[p]->children(), expected[p]);
                if (!expected[p].empty()) {
                    size_t i = size_t(pick(int(expected[p].size())));
                    EXPECT_EQ(expected[p][i]->siblingIndex(), int(i));
                }
            }
        }
    }
}

}  // namespace
}  // namespace pk
