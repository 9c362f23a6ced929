/*
 * Checks scene changes: which objects survive, when the new scene comes alive and who is told. The
 * fixture registers two builder functions, Login and Lobby. LoadScene switches at once, while
 * LoadSceneAsync returns an operation that moves forward with Step and can be held before
 * activation. Marker counts Awake calls, which shows the moment when Lobby's objects come alive.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace pk {
namespace {

struct Marker : Component {
    static inline int awakened = 0;
    void Awake() override { ++awakened; }
};

class ScenesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The count is static and outlives the engine, so a test would otherwise start with the
        // last one's total.
        Marker::awakened = 0;
        engine.scenes.Register("Login", [](Engine& e) {
            e.CreateObject("LoginManager");
            e.CreateObject("Keeper");
        });
        engine.scenes.Register(
            "Lobby", [](Engine& e) { e.CreateObject("LobbyUI")->AddComponent<Marker>(); });
    }
    Engine engine;
};

TEST_F(ScenesTest, ChangeKeepsOnlyKeptObjectsAndNotifies) {
    std::vector<std::string> loaded;
    engine.scenes.SubscribeSceneLoaded([&](const std::string& n) { loaded.push_back(n); });
    ASSERT_TRUE(engine.scenes.LoadScene("Login"));
    EXPECT_EQ(engine.scenes.activeSceneName(), "Login");
    engine.DontDestroyOnLoad(engine.Find("Keeper"));

    auto op = engine.scenes.LoadSceneAsync("Lobby");
    ASSERT_TRUE(op);
    // Set before the first Step, so the load cannot activate before it is held.
    op->allowSceneActivation = false;
    for (int i = 0; i < 5; ++i)
        engine.Step(0.016f);
    // Built but held: progress waits at 0.9, nothing of the new scene is alive yet.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(Marker::awakened, 0);
    EXPECT_EQ(engine.Find("LobbyUI"), nullptr);
    EXPECT_NE(engine.Find("LoginManager"), nullptr);

    op->allowSceneActivation = true;
    // One frame is enough to activate, because the scene was already built while it was held.
    engine.Step(0.016f);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(engine.scenes.activeSceneName(), "Lobby");
    EXPECT_EQ(engine.Find("LoginManager"), nullptr);
    EXPECT_NE(engine.Find("Keeper"), nullptr);
    EXPECT_NE(engine.Find("LobbyUI"), nullptr);
    // Built frames ago but woken once, at activation.
    EXPECT_EQ(Marker::awakened, 1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Login", "Lobby"}));
}

TEST_F(ScenesTest, UnknownSceneLogsAndKeepsCurrent) {
    engine.scenes.LoadScene("Login");
    std::vector<std::string> errors;
    auto previous = log::SetCapture([&](log::Level level, std::string_view line) {
        if (level == log::Level::Error) errors.emplace_back(line);
    });
    EXPECT_EQ(engine.scenes.LoadSceneAsync("Nowhere"), nullptr);
    log::SetCapture(previous);
    // A frame is run to show that the refused load left nothing pending that would switch scenes
    // later.
    engine.Step(0.016f);
    EXPECT_EQ(engine.scenes.activeSceneName(), "Login");
    EXPECT_NE(engine.Find("LoginManager"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Nowhere"), std::string::npos);
}

TEST_F(ScenesTest, UnsubscribedHandlerIsNotCalled) {
    int calls = 0;
    int id = engine.scenes.SubscribeSceneLoaded([&](const std::string&) { ++calls; });
    engine.scenes.LoadScene("Login");
    engine.scenes.UnsubscribeSceneLoaded(id);
    // This second load would raise the count to 2 if the handler were still subscribed.
    engine.scenes.LoadScene("Lobby");
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace pk
