// A battle opened straight from the command line reads its balance tables from the backend
// over the frames before it shows; a backend that does not answer in time is given up on, the
// battle comes up all the same, and answers that come later are dropped.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "apps/shared/game_backend.h"
#include "game/battle/in_game_controller.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/ingame_scene.h"
#include "tests/data/data_fixture.h"
#include "tests/support/launch_wait.h"

// Under AddressSanitizer a handler that reaches into a function that has returned is caught.
extern "C" const char* __asan_default_options() {
    return "detect_stack_use_after_return=1";
}

namespace pk::game::test {
namespace {

using namespace std::chrono_literals;

TEST(Launch, TheBattleWaitsForItsTablesOrGivesUpAndDropsLateAnswers) {
    struct Case {
        const char* name;
        bool held;  // the server is stopped until the launch has given up
    };
    for (const Case& c : {Case{"answering", false}, Case{"held", true}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        setenv("PIXELKEEP_DATA_DIR", folder.Path("data").c_str(), 1);
        ServerProcess server(folder.Path("server.sqlite"));
        ASSERT_TRUE(server.running());
        LogLines log;
        Engine engine;
        if (c.held) server.Pause();
        LaunchOptions launch;
        launch.scene = kInGameSceneName;
        launch.server = server.url();
        launch.backend = app::GameBackend(launch.server);
        launch.launchWait = c.held ? 300ms : 20s;
        auto up = RegisterGameScenes(engine, launch);
        ASSERT_TRUE(engine.scenes.LoadScene(kInGameSceneName));
        EXPECT_EQ(InGameController::Instance.get(), nullptr) << "built before its tables came";
        ASSERT_TRUE(pk::test::StepUntilLaunched(engine, *up));
        ASSERT_NE(InGameController::Instance.get(), nullptr);
        DataController& data = *DataController::Instance;
        if (!c.held) {
            EXPECT_EQ(up->error, "");
            EXPECT_FALSE(data.StageInfo.empty());
            EXPECT_FALSE(data.userId.empty());
            unsetenv("PIXELKEEP_DATA_DIR");
            continue;
        }
        EXPECT_EQ(up->error, "the backend did not answer in time");
        EXPECT_TRUE(log.Contains("Launch data: the backend did not answer in time"));
        // The login the launch sent is answered now, and drained: nobody takes it any more.
        server.Resume();
        ASSERT_TRUE(data.backend->WaitForAnswers(30s));
        for (int i = 0; i < 3; ++i)
            engine.Step(1.0f / 60);
        EXPECT_EQ(data.userId, "") << "a login answered after the launch gave up was taken";
        EXPECT_TRUE(data.StageInfo.empty());
        EXPECT_NE(InGameController::Instance.get(), nullptr);
        unsetenv("PIXELKEEP_DATA_DIR");
    }
}

}  // namespace
}  // namespace pk::game::test
