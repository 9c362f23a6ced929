/*
 * Assembles the battle scene in code and wires its components together by hand. Objects are
 * gathered in InGameSceneParts as they are made, and BuildInGameUi receives that record near the
 * end, so it finds just the fields filled before the call. InGameController is the hub: it is
 * given the base, the enemy controller, the canvas and the result panel. A reference is set once
 * the object it points to exists, which fixes much of the order below.
 */
#include "game/scenes/ingame_scene.h"

#include "engine/core/engine.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/scene/camera.h"
#include "engine/scene/light2d.h"
#include "engine/scene/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/battle/camera_controller.h"
#include "game/battle/enemy_controller.h"
#include "game/battle/find_nearby_object.h"
#include "game/battle/friendly_controller.h"
#include "game/battle/hit_feedback.h"
#include "game/battle/in_game_controller.h"
#include "game/battle/light_control.h"
#include "game/battle/projectile_pool.h"
#include "game/battle/stat.h"
#include "game/battle/unit.h"
#include "game/content/art.h"
#include "game/content/unit_kinds.h"
#include "game/scenes/ingame_ui.h"
#include "game/scenes/unit_templates.h"
#include "game/shell/floating_text.h"

namespace pk::game {
namespace {

// The base's own numbers: it never walks and shoots every 1.5 seconds at any distance.
constexpr float kBaseHp = 8000;
constexpr float kBaseDamage = 130;
constexpr float kBaseScale = 2;      // counts as nearer by 1 in the target search
// Doubled by kBaseScale, this gives a radius of 1 in the world.
constexpr float kBaseRadius = 0.5f;  // before scale: small enough for melee reach

constexpr float kStartViewSize = 16;
constexpr float kKeepFlashSeconds = 0.3f;  // longer than a unit's: a hit on the keep matters

// Stretched to its parent, so the object follows the canvas whatever size that has.
GameObject* StretchedUIObject(Engine& e, const char* name, GameObject* parent) {
    GameObject* o = CreateUIObject(e, name, parent);
    o->GetComponent<RectTransform>()->StretchToParent();
    return o;
}

}  // namespace

void BuildInGameScene(Engine& e) {
    InGameSceneParts parts;

    parts.camera = e.CreateObject("Main Camera");
    auto* camera = parts.camera->AddComponent<Camera>();
    camera->orthographicSize = kStartViewSize;
    parts.camera->AddComponent<CameraController>()->inGameCamera = camera;

    const GameArt& art = Art();
    camera->backgroundColor = art.fieldBackdrop;
    parts.field = e.CreateObject("Field");
    auto* ground = parts.field->AddComponent<SpriteRenderer>();
    ground->sprite = art.field;
    // Well below zero, which leaves room for other sprites to be drawn above the ground.
    ground->sortingOrder = -100;

    GameObject* controllerObject = e.CreateObject("InGameController");
    parts.controller = controllerObject->AddComponent<InGameController>();
    controllerObject->AddComponent<FindNearbyObject>();

    parts.player = e.CreateObject("Player");
    parts.player->localScale = {kBaseScale, kBaseScale};
    auto* baseStat = parts.player->AddComponent<Stat>();
    baseStat->hp = kBaseHp;
    baseStat->damage = kBaseDamage;
    // A rate, not an interval: one shot in 1.5 seconds is about 0.67 shots per second.
    baseStat->attackSpeed = 1 / 1.5f;
    baseStat->attackRange = 0;
    baseStat->moveSpeed = 0;
    parts.player->AddComponent<CircleCollider2D>()->radius = kBaseRadius;
    auto* base = parts.player->AddComponent<Unit>();
    base->state = UnitState::isNotUnit;
    base->attackType = AttackType::ranged;
    base->projectileType = kProjectileBaseShot;
    // The keep's picture keeps its own size whatever the base's scale.
    GameObject* keep = e.CreateObject("Keep", parts.player);
    // The child inherits the base's scale of 2, and its own 1 / 2 cancels it: 2 x 0.5 = 1.
    // Changing kBaseScale therefore alters the base's reach as a target but not the size of the
    // picture.
    keep->localScale = {1 / kBaseScale, 1 / kBaseScale};
    keep->AddComponent<SpriteRenderer>()->sprite = art.keep;
    auto* keepHit = parts.player->AddComponent<HitFeedback>();
    keepHit->damagedSprite = art.keepDamaged;
    keepHit->flashSeconds = kKeepFlashSeconds;
    parts.controller->player = parts.player;
    // The same base object goes to both controllers, so replacing it means updating both
    // references.
    controllerObject->AddComponent<FriendlyController>()->player = parts.player;

    parts.light = e.CreateObject("Light");
    auto* light = parts.light->AddComponent<Light2D>();
    light->radius = 6;
    light->intensity = 4.5f;
    parts.light->AddComponent<LightControl>();

    parts.playerTeam = e.CreateObject("Player Team");
    parts.enemySpawner = e.CreateObject("Enemy Spawner");
    parts.controller->enemyController = parts.enemySpawner->AddComponent<EnemyController>();

    GameObject* poolObject = e.CreateObject("Projectile Pool");
    auto* pool = poolObject->AddComponent<ProjectilePool>();
    pool->poolingObjectTemplate = MakeProjectileTemplate();
    parts.bullets = e.CreateObject("Bullets");
    // Bullets is an object separate from the pool and has to exist before the pool can be pointed
    // at it.
    pool->bullets = parts.bullets;

    parts.canvas = CreateCanvas(e, "Canvas");
    parts.canvas->tag = "Canvas";
    parts.controller->canvas = parts.canvas;
    parts.gameOverPanel = StretchedUIObject(e, "Game Over Panel", parts.canvas);
    // Hidden from the start; the controller receives the object itself below, so it need not
    // search for an inactive panel.
    parts.gameOverPanel->SetActive(false);
    parts.controller->gameOverPanel = parts.gameOverPanel;
    // The name comes from FloatingText's own constant, so the object and the code that uses that
    // constant cannot drift apart.
    parts.floatingText = StretchedUIObject(e, FloatingText::kParentName, parts.canvas);

    // Needs the canvas, so it runs after that is made. What it adds there becomes a later sibling
    // of the panel and the message layer, which is why both are moved afterwards.
    BuildInGameUi(e, parts);

    // The result panel covers the interface, and messages show above everything.
    parts.gameOverPanel->SetAsLastSibling();
    // Must stay the last of the two moves: swapping them would put messages beneath the result
    // panel.
    parts.floatingText->SetAsLastSibling();
}

}  // namespace pk::game
