#pragma once
// Steps a scene opened straight from the command line until it is up with its data: its
// balance tables come from the backend in later frames. The waiting frames take no engine
// time, so the scene starts at the same point of the engine's clock (and of its physics
// steps) however long the backend takes: a seeded battle plays the same.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/engine.h"
#include "game/scenes/game_scenes.h"

namespace pk::test {

// `frame` runs one frame of no time (default: an engine step of 0 s). False when the scene is not
// up within `wall` of real time.
inline bool StepUntilLaunched(Engine& engine, const game::LaunchProgress& launch,
                              const std::function<void()>& frame = {},
                              std::chrono::milliseconds wall = std::chrono::seconds(30)) {
    auto end = std::chrono::steady_clock::now() + wall;
    while (!launch.up(engine)) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (frame)
            frame();
        else
            engine.Step(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace pk::test
