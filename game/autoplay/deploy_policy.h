#pragma once
// The simulator's player. The default policy plays the cards as a player would: when it is
// below the unit cap it drops the first card it can afford a few units from the base towards
// the nearest enemy, and when it is at the cap it raises the cap as soon as it can pay.
// "none" never touches the battle. The stress policy keeps both sides at a fixed head count,
// placing units free of charge, and keeps the base standing.
#include <random>
#include <string>

#include "engine/core/math.h"

namespace pk {
class Engine;
}

namespace pk::game {

enum class Policy { Default, None, Stress };

class DeployPolicy {
  public:
    DeployPolicy(Policy policy, uint64_t seed, int stressUnitsPerSide);
    // Called once after every frame.
    void Act(Engine& engine);
    int deployed() const { return deployed_; }
    int capRaises() const { return capRaises_; }

  private:
    bool DeployCard(Engine& engine);
    void KeepStressHeadCount(Engine& engine);
    Vec2 DropPoint(Engine& engine);

    Policy policy_;
    std::mt19937 random_;
    int stressUnits_;
    int deployed_ = 0;
    int capRaises_ = 0;
    float nextDecision_ = 0;
};

}  // namespace pk::game
