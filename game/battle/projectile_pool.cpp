/*
 * Hands out projectiles from a queue and takes them back, so that firing seldom has to create an
 * object. Units call GetObject, and a projectile passes itself to ReturnObject when it arrives.
 * Both are static and go through Instance; without a pool they do nothing.
 */
#include "game/battle/projectile_pool.h"

#include "engine/core/engine.h"
#include "game/battle/projectile.h"
#include "game/battle/unit.h"

namespace pk::game {

Ref<ProjectilePool> ProjectilePool::Instance;
Ref<GameObject> ProjectilePool::container;

void ProjectilePool::Awake() {
    Instance = this;
}

void ProjectilePool::OnDestroy() {
    // Another pool may have taken Instance in the meantime; its registration must survive this
    // one's destruction.
    if (Instance.get() == this) Instance.reset();
}

void ProjectilePool::Start() {
    container = bullets;
    for (int i = 0; i < kInitialStock; ++i)
        poolingObjectQueue.push_back(CreateNewObject());
}

Projectile* ProjectilePool::CreateNewObject() {
    GameObject* copy = engine().Instantiate(poolingObjectTemplate);
    // The template must carry a Projectile, because GetObject uses the result at once.
    Projectile* projectile = copy->GetComponent<Projectile>();
    copy->SetActive(false);
    copy->SetParent(gameObject(), true);
    return projectile;
}

Projectile* ProjectilePool::GetObject(Vec2 position, Unit* target, float damage,
                                      int projectileNum) {
    ProjectilePool* pool = Instance.get();
    if (!pool || !pool->poolingObjectTemplate) return nullptr;
    Projectile* projectile = nullptr;
    // Each pass removes one entry, so the loop ends with a usable projectile or an empty queue. An
    // object marked for destruction still resolves through its handle, hence the separate test.
    while (!projectile && !pool->poolingObjectQueue.empty()) {
        projectile = pool->poolingObjectQueue.front().get();
        pool->poolingObjectQueue.pop_front();
        if (projectile && projectile->gameObject()->destroyPending()) projectile = nullptr;
    }
    if (!projectile) projectile = pool->CreateNewObject();
    GameObject* o = projectile->gameObject();
    o->SetParent(container.get(), true);
    // Placed while still inactive, so it does not show up for a moment where it last landed.
    o->SetPosition(position);
    projectile->SetProjectile(target, damage, projectileNum);
    o->SetActive(true);
    return projectile;
}

// Call it once per flight: a second call would queue the same projectile twice and hand it to two
// shooters.
void ProjectilePool::ReturnObject(Projectile* projectile) {
    ProjectilePool* pool = Instance.get();
    if (!pool || !projectile) return;
    GameObject* o = projectile->gameObject();
    o->SetActive(false);
    o->SetParent(pool->gameObject(), true);
    pool->poolingObjectQueue.push_back(projectile);
}

}  // namespace pk::game
