// The swarm of `pixelkeep-sim --stress` written straight on Box2D, with none of the game's
// engine, as a yardstick: what the same crowd costs with the physics library alone. The same
// field and spawn (the player's units anywhere in -18..18, enemies on the field's edges, the
// keep in the middle), the same kinds, hit points, damage, reach, attack and walking speeds
// (the balance tables of the content folder, the new player's units against stage 1's
// enemies), the same bodies (circles of the kinds' radii, damping 5, no rotation, no friction)
// and the same world settings (6 velocity and 3 position iterations, continuous collision off,
// a 0.02 s step under 60 frames a second). Each side is kept at the given head count.
//
// A unit picks the nearest foe once a second by looking at every one, walks at it by setting
// its velocity, and standing in reach it turns static and hits every attack interval; at 0 hit
// points it is removed and a new one takes its place. No obstacle rays, projectiles, animation
// or timed calls: only what a swarm cannot do without. Prints one JSON line.
//
//   bare_box2d_swarm --units-per-side 500 --seconds 60 [--content DIR] [--seed 1]
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "bench/bare_circle.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kStep = 0.02f;
constexpr float kField = 20;       // enemies appear on the edges of -20..20
constexpr float kDeployHalf = 18;  // the player's units anywhere in -18..18
constexpr float kSearchSeconds = 1;
constexpr float kKeepRadius = 1;     // 0.5 at scale 2
constexpr float kKeepHalfWidth = 1;  // counts as nearer by half its width
const int kFriendKinds[] = {1, 3, 4, 6};
// Radius per unit kind (kinds 1..6), as the game's unit bodies have them.
const float kRadius[] = {0.45f, 0.45f, 0.4f, 0.4f, 0.5f, 0.4f};
const float kScale[] = {1, 1, 1, 1, 1.15f, 1};

struct Numbers {
    float range = 5, hp = 50, damage = 10, attackSpeed = 1, moveSpeed = 1;
};

struct Unit {
    b2Body* body = nullptr;
    bool friendly = false, keep = false, attacking = false;
    Numbers n;
    float hp = 0, searchTimer = 0, attackTimer = 100, halfWidth = 0.5f;
    int target = -1;  // index into the other side
    int id = 0;       // the target's identity, to notice a replacement in its slot
};

std::vector<float> Row(const nlohmann::json& stats, int kind) {
    auto it = stats.find(std::to_string(kind));
    if (it == stats.end()) return {};
    return it->get<std::vector<float>>();
}

Numbers Grown(const std::vector<float>& r, int k) {
    Numbers n;
    if (r.size() < 10) return n;
    float m = float(k);
    n.range = r[1];
    n.hp = r[2] + r[3] * m;
    n.damage = r[4] + r[5] * m;
    n.attackSpeed = r[6] + r[7] * m;
    n.moveSpeed = r[8] + r[9] * m;
    return n;
}

struct Swarm {
    b2World world{b2Vec2(0, 0)};
    std::mt19937 random;
    nlohmann::json stats;
    std::vector<std::vector<int>> enemyTable;
    std::vector<Unit> side[2];  // 0: the player's, the keep first; 1: the enemies
    int nextId = 1;
    long kills = 0;

    explicit Swarm(uint32_t seed, const nlohmann::json& title) : random(seed) {
        world.SetContinuousPhysics(false);
        stats = title.at("unit stat");
        enemyTable = title.at("stage info").at(0).get<std::vector<std::vector<int>>>();
        Unit keep;
        keep.friendly = keep.keep = true;
        keep.n.hp = 1e30f;
        keep.hp = keep.n.hp;
        keep.halfWidth = kKeepHalfWidth;
        keep.body = MakeBody({0, 0}, kKeepRadius, b2_staticBody);
        keep.id = nextId++;
        side[0].push_back(keep);
    }

    b2Body* MakeBody(b2Vec2 at, float radius, b2BodyType type) {
        return pk::bench::MakeBareCircle(world, at, radius, type);
    }

    float Uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    }

    void Add(bool friendly) {
        int kind;
        Numbers n;
        b2Vec2 at;
        if (friendly) {
            kind = kFriendKinds[std::uniform_int_distribution<int>(0, 3)(random)];
            n = Grown(Row(stats, kind), 0);  // tier 0, level 1
            at = {Uniform(-kDeployHalf, kDeployHalf), Uniform(-kDeployHalf, kDeployHalf)};
        } else {
            const auto& row =
                enemyTable[std::uniform_int_distribution<size_t>(0, enemyTable.size() - 1)(random)];
            kind = row[0];
            n = Grown(Row(stats, kind), 10 * row[1] - 1);  // spawned at level 0
            float u1 = Uniform(0, 1), u2 = Uniform(0, 1), r = Uniform(-kField, kField);
            float edge = u2 > 0.5f ? kField : -kField;
            at = u1 > 0.5f ? b2Vec2{r, edge} : b2Vec2{edge, r};
        }
        Unit u;
        u.friendly = friendly;
        u.n = n;
        u.hp = n.hp;
        float scale = kScale[(kind - 1) % 6];
        u.halfWidth = scale / 2;
        u.body = MakeBody(at, kRadius[(kind - 1) % 6] * scale, b2_dynamicBody);
        u.id = nextId++;
        side[friendly ? 0 : 1].push_back(u);
    }

    void Fill(int perSide) {
        while (int(side[0].size()) - 1 < perSide)
            Add(true);
        while (int(side[1].size()) < perSide)
            Add(false);
    }

    int Nearest(const Unit& u, int foes) {
        b2Vec2 p = u.body->GetPosition();
        int best = -1;
        float bestKey = 0;
        const auto& list = side[foes];
        for (size_t i = 0; i < list.size(); ++i) {
            float key = b2Distance(p, list[i].body->GetPosition()) - list[i].halfWidth;
            if (best < 0 || key < bestKey) best = int(i), bestKey = key;
        }
        return best;
    }

    void Act(Unit& u, int s, float dt, bool physicsStep) {
        if (u.keep) return;
        int foes = 1 - s;
        auto& others = side[foes];
        bool lost =
            u.target < 0 || u.target >= int(others.size()) || others[size_t(u.target)].id != u.id;
        if (physicsStep == u.attacking) return;  // walking in the step, attacking per frame
        u.searchTimer += dt;
        if (u.searchTimer > kSearchSeconds || lost) {
            if (u.searchTimer > kSearchSeconds) u.searchTimer = 0;
            u.target = Nearest(u, foes);
            u.id = u.target >= 0 ? others[size_t(u.target)].id : 0;
        }
        if (u.target < 0) return;
        Unit& t = others[size_t(u.target)];
        b2Vec2 d = t.body->GetPosition() - u.body->GetPosition();
        bool inReach = d.LengthSquared() <= u.n.range;
        if (inReach != u.attacking) {
            u.attacking = inReach;
            u.body->SetType(inReach ? b2_staticBody : b2_dynamicBody);
            if (!inReach) u.body->SetAwake(true);
        }
        if (!inReach) {
            float len = d.Length();
            if (len > 1e-5f) d *= 1 / len;
            u.body->SetLinearVelocity(u.n.moveSpeed * d);
            return;
        }
        u.attackTimer += dt;
        if (u.attackTimer > 1 / u.n.attackSpeed) {
            u.attackTimer = 0;
            t.hp -= u.n.damage;
        }
    }

    void RemoveDead() {
        for (auto& list : side)
            for (size_t i = 0; i < list.size();)
                if (list[i].hp <= 0 && !list[i].keep) {
                    world.DestroyBody(list[i].body);
                    list[i] = list.back();
                    list.pop_back();
                    ++kills;
                } else {
                    ++i;
                }
    }
};

}  // namespace

int main(int argc, char** argv) {
    int perSide = 500;
    float seconds = 60;
    uint32_t seed = 1;
    std::string content = "content";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--units-per-side")
            perSide = std::atoi(argv[i + 1]);
        else if (a == "--seconds")
            seconds = float(std::atof(argv[i + 1]));
        else if (a == "--seed")
            seed = uint32_t(std::atoi(argv[i + 1]));
        else if (a == "--content")
            content = argv[i + 1];
        else {
            std::fprintf(stderr, "bare_box2d_swarm: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    std::ifstream in(content + "/title-data.json");
    nlohmann::json title = nlohmann::json::parse(in, nullptr, false);
    if (title.is_discarded() || !title.contains("unit stat")) {
        std::fprintf(stderr, "bare_box2d_swarm: no balance tables in %s\n", content.c_str());
        return 2;
    }
    Swarm swarm(seed, title);
    auto start = std::chrono::steady_clock::now();
    double accumulator = 0;
    int frames = 0, peak = 0;
    for (float clock = 0; clock < seconds; clock += kFrame, ++frames) {
        swarm.Fill(perSide);
        peak = std::max(peak, int(swarm.side[0].size() + swarm.side[1].size()));
        accumulator += kFrame;
        while (accumulator >= kStep - 1e-7) {
            accumulator -= kStep;
            for (int s = 0; s < 2; ++s)
                for (Unit& u : swarm.side[s])
                    swarm.Act(u, s, kStep, true);
            swarm.world.Step(kStep, 6, 3);
        }
        for (int s = 0; s < 2; ++s)
            for (Unit& u : swarm.side[s])
                swarm.Act(u, s, kFrame, false);
        swarm.RemoveDead();
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "{\"unitsPerSide\":%d,\"peakUnitsAlive\":%d,\"frames\":%d,\"kills\":%ld,"
        "\"wallSeconds\":%.6f,\"speedup\":%.4f}\n",
        perSide, peak, frames, swarm.kills, wall, double(frames) * kFrame / wall);
    return 0;
}
