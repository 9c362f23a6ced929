#pragma once
// The two development aids every scene carries: the S-key screenshot and, when asked for, the
// frame-rate label.
namespace pk {
class Engine;
}

namespace pk::game {

struct LaunchOptions;

// The frame-rate label shows when the options ask for it.
void AddDevelopmentAids(Engine& engine, const LaunchOptions& options);

}  // namespace pk::game
