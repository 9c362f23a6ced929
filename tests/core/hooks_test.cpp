#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace pk {
namespace {

std::vector<std::string> gCalls;

class Recorder : public Component {
  public:
    std::string tag;
    explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
    // Called after the Update entry is recorded, so a test can act from inside the frame.
    std::function<void(Recorder&)> onUpdate;

  protected:
    void Awake() override { gCalls.push_back(tag + ".Awake"); }
    void OnEnable() override { gCalls.push_back(tag + ".OnEnable"); }
    void Start() override { gCalls.push_back(tag + ".Start"); }
    void FixedUpdate() override { gCalls.push_back(tag + ".FixedUpdate"); }
    void Update() override {
        gCalls.push_back(tag + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { gCalls.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { gCalls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(tag + ".OnDestroy"); }
};

class HooksTest : public ::testing::Test {
  protected:
    // The engine is new for each test, but gCalls is global and would still hold the entries of
    // the test before.
    void SetUp() override { gCalls.clear(); }
    Engine engine;
};

TEST_F(HooksTest, FullLifecycleRunsInOrder) {
    GameObject* o = engine.CreateObject("a");
    o->AddComponent<Recorder>();
    engine.Step(0.02f);  // exactly one physics step
    engine.Destroy(o);
    engine.Step(0.02f);
    std::vector<std::string> expected = {
        "r.Awake",  "r.OnEnable",   "r.Start",     "r.FixedUpdate",
        "r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy",
    };
    // Destroyed before the second frame: no hooks of that frame but the two farewells.
    EXPECT_EQ(gCalls, expected);
}

// Only the picture: its frame hooks wait for a world that is drawn.
class Look : public Recorder {
  public:
    static constexpr bool kOnlyLooks = true;
    Look() : Recorder("look") {}
};

TEST_F(HooksTest, HooksOfLooksRunOnlyWhileTheWorldIsDrawn) {
    struct Case {
        bool drawn;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true,
         {"look.Awake", "look.OnEnable", "r.Awake", "r.OnEnable", "look.Start", "r.Start",
          "look.FixedUpdate", "r.FixedUpdate", "look.Update", "r.Update", "look.LateUpdate",
          "r.LateUpdate", "look.OnDisable", "r.OnDisable", "look.OnDestroy", "r.OnDestroy"}},
        {false,
         {"look.Awake", "look.OnEnable", "r.Awake", "r.OnEnable", "look.Start", "r.Start",
          "r.FixedUpdate", "r.Update", "r.LateUpdate", "look.OnDisable", "r.OnDisable",
          "look.OnDestroy", "r.OnDestroy"}},
    };
    for (const Case& c : cases) {
        gCalls.clear();
        engine.drawn = c.drawn;
        GameObject* o = engine.CreateObject("a");
        o->AddComponent<Look>();
        o->AddComponent<Recorder>();
        engine.Step(0.02f);
        engine.Destroy(o);
        engine.Step(0.02f);
        EXPECT_EQ(gCalls, c.expected) << "drawn " << c.drawn;
    }
}

TEST_F(HooksTest, LooksFollowTheWorldTurningDrawnOrNot) {
    // Made in one state, stepped in the other: the looks' frame hooks follow the state of the
    // frame they would run in. Looks that join when the world turns drawn come after the rest.
    struct Case {
        bool drawnAtBirth, drawnAfter;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {false, true, {"r.Update", "look.Update"}},
        {true, false, {"r.Update"}},
        {false, false, {"r.Update"}},
        {true, true, {"look.Update", "r.Update"}},
    };
    for (const Case& c : cases) {
        engine.drawn = c.drawnAtBirth;
        GameObject* o = engine.CreateObject("a");
        o->AddComponent<Look>();
        o->AddComponent<Recorder>();
        engine.Step(0.001f);  // starts, no physics step
        engine.drawn = c.drawnAfter;
        gCalls.clear();
        engine.Step(0.001f);
        std::erase_if(gCalls, [](const std::string& s) { return !s.ends_with(".Update"); });
        EXPECT_EQ(gCalls, c.expected) << c.drawnAtBirth << " then " << c.drawnAfter;
        engine.Destroy(o);
        engine.Step(0.001f);
    }
}

TEST_F(HooksTest, AWorldTurnedUndrawnInsideAPassFinishesThatPass) {
    GameObject* o = engine.CreateObject("a");
    auto* first = o->AddComponent<Recorder>("first");
    o->AddComponent<Look>();
    o->AddComponent<Recorder>("last");
    engine.Step(0.001f);  // starts, no physics step
    first->onUpdate = [this](Recorder& r) {
        r.onUpdate = nullptr;
        engine.drawn = false;
        engine.CreateObject("b")->AddComponent<Recorder>("new");  // waits for the next pass
    };
    gCalls.clear();
    engine.Step(0.001f);
    std::erase_if(gCalls, [](const std::string& s) { return !s.ends_with(".Update"); });
    EXPECT_EQ(gCalls, (std::vector<std::string>{"first.Update", "last.Update"}));
}

TEST_F(HooksTest, ActiveChangesSendEnableAndDisable) {
    struct Case {
        const char* name;
        std::function<void(GameObject* parent, GameObject* child)> act;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases = {
        {"deactivate parent",
         [](GameObject* p, GameObject*) { p->SetActive(false); },
         {"p.OnDisable", "c.OnDisable"}},
        {"deactivate child",
         [](GameObject*, GameObject* c) { c->SetActive(false); },
         {"c.OnDisable"}},
        {"deactivate then activate parent",
         [](GameObject* p, GameObject*) {
             p->SetActive(false);
             p->SetActive(true);
         },
         {"p.OnDisable", "c.OnDisable", "p.OnEnable", "c.OnEnable"}},
        {"inactive child stays quiet when parent toggles",
         [](GameObject* p, GameObject* c) {
             c->SetActive(false);
             // Drops the child's own OnDisable. From here the child is inactive by its own flag,
             // so switching the parent off and on must not reach it.
             gCalls.clear();
             p->SetActive(false);
             p->SetActive(true);
         },
         {"p.OnDisable", "p.OnEnable"}},
        {"disable component",
         [](GameObject* p, GameObject*) { p->GetComponent<Recorder>()->SetEnabled(false); },
         {"p.OnDisable"}},
        {"reparent under inactive object",
         [](GameObject* p, GameObject* c) {
             GameObject* off = p->engine().CreateObject("off");
             off->SetActive(false);
             // c's own flag never changes; it goes inactive through its new parent. p stays active
             // and so records nothing.
             c->SetParent(off);
         },
         {"c.OnDisable"}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        GameObject* p = engine.CreateObject("p");
        GameObject* c = engine.CreateObject("c", p);
        p->AddComponent<Recorder>("p");
        c->AddComponent<Recorder>("c");
        // Adding the recorders has already run Awake and OnEnable, which are not part of the
        // expected lists.
        gCalls.clear();
        tc.act(p, c);
        EXPECT_EQ(gCalls, tc.expected);
        engine.Destroy(p);
        engine.Step(0.001f);
    }
}

TEST_F(HooksTest, AwakeWaitsForFirstActivation) {
    GameObject* o = engine.CreateObject("a");
    o->SetActive(false);
    o->AddComponent<Recorder>();
    EXPECT_TRUE(gCalls.empty());
    engine.Step(0.001f);
    EXPECT_TRUE(gCalls.empty());
    // Both hooks must come from within this call, as no Step follows before the check.
    o->SetActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST_F(HooksTest, ObjectMadeDuringFrameStartsBeforeItsFirstUpdate) {
    GameObject* spawner = engine.CreateObject("spawner");
    auto* rec = spawner->AddComponent<Recorder>("s");
    bool spawned = false;
    rec->onUpdate = [&](Recorder& self) {
        if (spawned) return;
        spawned = true;
        self.engine().CreateObject("child")->AddComponent<Recorder>("n");
    };
    // The child is made in the first frame and gets its one Update in the second.
    engine.Step(0.001f);
    engine.Step(0.001f);
    // Gives the position of the first match, or the list's size when there is none. The ASSERT_LT
    // below therefore proves that n.Start was found before positions are compared.
    auto first = [&](const std::string& s) {
        return std::find(gCalls.begin(), gCalls.end(), s) - gCalls.begin();
    };
    ASSERT_LT(first("n.Start"), (long)gCalls.size());
    EXPECT_LT(first("n.Awake"), first("n.Start"));
    EXPECT_LT(first("n.Start"), first("n.Update"));
    // No Update for the newcomer in the frame that made it.
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "n.Update"), 1);
}

TEST_F(HooksTest, TemplateWiresReferencesBeforeAnyHook) {
    struct Holder : Component {
        Ref<GameObject> partner;
        bool sawPartnerInAwake = false;
        void Awake() override { sawPartnerInAwake = bool(partner); }
    };
    Template t{"Unit001", [](Engine& e) {
                   GameObject* root = e.CreateObject("Unit001");
                   GameObject* child = e.CreateObject("Body", root);
                   // AddComponent comes before partner is assigned, so an Awake run at that point
                   // would see an empty reference. Hooks have to be held back until this builder
                   // has returned.
                   root->AddComponent<Holder>()->partner = child;
                   return root;
               }};
    GameObject* copy = engine.Instantiate(t, Vec2{3, 4}, 0);
    EXPECT_EQ(copy->name, "Unit001(Clone)");
    // "(Clone)" is 7 characters long, so the name grows from 7 to 14.
    EXPECT_EQ(copy->name.size(), t.name.size() + 7);
    EXPECT_EQ(copy->position(), (Vec2{3, 4}));
    EXPECT_TRUE(copy->GetComponent<Holder>()->sawPartnerInAwake);
    EXPECT_EQ(copy->GetComponent<Holder>()->partner.get(), copy->FindChild("Body"));
}

TEST_F(HooksTest, PhysicsStepsFollowAccumulatedTime) {
    GameObject* o = engine.CreateObject("a");
    o->AddComponent<Recorder>();
    struct Case {
        float frame;
        int frames;
        int expectedSteps;
    };
    // A physics step is 0.02 s: 60 frames of 1/60 s make 1 s and 50 steps, 10 of 0.05 s make 0.5 s
    // and 25, 10 of 0.01 s make 0.1 s and 5. The check allows one step either way, since rounding
    // and time left over from the case before can shift the count.
    for (Case c : {Case{1.0f / 60, 60, 50}, Case{0.05f, 10, 25}, Case{0.01f, 10, 5}}) {
        gCalls.clear();
        for (int i = 0; i < c.frames; ++i)
            engine.Step(c.frame);
        EXPECT_NEAR(std::count(gCalls.begin(), gCalls.end(), "r.FixedUpdate"), c.expectedSteps, 1)
            << "frame " << c.frame;
    }
}

// The engine calls only the frame hooks a class overrides, so overrides reached through a
// base class, in a final class or in a public section must all be found.
struct UpdatingBase : Component {
    int updates = 0;
    void Update() override { ++updates; }
};
struct InheritsUpdate : UpdatingBase {};
struct FinalLate final : Component {
    int lates = 0;
    void LateUpdate() override { ++lates; }
};

TEST_F(HooksTest, InheritedAndFinalOverridesAreCalled) {
    GameObject* o = engine.CreateObject("o");
    auto* inherited = o->AddComponent<InheritsUpdate>();
    auto* late = o->AddComponent<FinalLate>();
    for (int i = 0; i < 3; ++i)
        engine.Step(0.016f);
    EXPECT_EQ(inherited->updates, 3);
    EXPECT_EQ(late->lates, 3);
    // Disabled and enabled again within one frame: still called once per frame.
    inherited->SetEnabled(false);
    inherited->SetEnabled(true);
    engine.Step(0.016f);
    // 4 and not 5: enabling again must not enter the component twice in the list of Update calls.
    EXPECT_EQ(inherited->updates, 4);
}

TEST_F(HooksTest, WorldTransformComposesParentAndChild) {
    GameObject* p = engine.CreateObject("p");
    GameObject* c = engine.CreateObject("c", p);
    p->localPosition = {10, 0};
    p->localRotation = 90;
    p->localScale = {2, 2};
    c->localPosition = {1, 0};
    // The child's (1, 0) is scaled to (2, 0), turned by 90 degrees to (0, 2), then moved by (10,
    // 0) to (10, 2).
    Vec2 w = c->position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    // Setting a world position runs the parent's transform backwards: (-10, 0) from the parent,
    // turned back to (0, 10), divided by 2 to a local (0, 5).
    c->SetPosition({0, 0});
    EXPECT_NEAR(c->position().x, 0, 1e-4);
    EXPECT_NEAR(c->position().y, 0, 1e-4);
    // Keeping the world position when reparenting to the root.
    c->SetParent(nullptr);
    EXPECT_NEAR(c->localPosition.x, 0, 1e-4);
    // The 2 came from the parent's scale, so leaving the parent must carry it over into c.
    EXPECT_NEAR(c->lossyScale().x, 2, 1e-4);
}

TEST_F(HooksTest, FindSeesOnlyActiveLiveObjects) {
    GameObject* a = engine.CreateObject("Player");
    a->tag = "Canvas";
    engine.CreateObject("Other")->tag = "Canvas";
    EXPECT_EQ(engine.Find("Player"), a);
    EXPECT_EQ(engine.FindGameObjectsWithTag("Canvas").size(), 2u);
    a->SetActive(false);
    EXPECT_EQ(engine.Find("Player"), nullptr);
    a->SetActive(true);
    engine.Destroy(a);
    // No Step has run since Destroy, so a pending object is already hidden from Find.
    EXPECT_EQ(engine.Find("Player"), nullptr);
}

}  // namespace
}  // namespace pk
