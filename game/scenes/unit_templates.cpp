#include "game/scenes/unit_templates.h"

#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/scene/sprite_renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/battle/hit_feedback.h"
#include "game/battle/projectile.h"
#include "game/battle/stat.h"
#include "game/battle/unit.h"
#include "game/content/art.h"
#include "game/content/sprite_loop.h"
#include "game/content/unit_kinds.h"
#include "game/content/unit_rig.h"
#include "game/shell/floating_text.h"

namespace pk::game {
namespace {

// Body size per kind: the armoured kinds are a little larger and harder to walk around.
struct KindBody {
    // Collider radius, set before any scaling by the field below.
    float radius;
    // Applied to the unit's root object, and so to the rig beneath it as well.
    float scale;
};
// Row n - 1 belongs to unit n: unit 5 has radius 0.5 and scale 1.15. If the kind count grows, a
// row must be added, because missing entries are filled with zeros and would give a unit without
// size.
constexpr KindBody kBodies[kUnitKindCount] = {
    {0.45f, 1.0f}, {0.45f, 1.0f}, {0.4f, 1.0f}, {0.4f, 1.0f}, {0.5f, 1.15f}, {0.4f, 1.0f},
    {0.4f, 1.0f},  {0.5f, 1.1f},  {0.4f, 1.0f}, {0.4f, 1.0f}, {0.5f, 1.2f},  {0.4f, 1.0f},
};

constexpr float kProjectileSpeed = 15;

}  // namespace

Template MakeUnitTemplate(int unitNumber) {
    char name[16];
    std::snprintf(name, sizeof name, "Unit%03d", unitNumber);
    KindBody body = IsUnitNumber(unitNumber) ? kBodies[unitNumber - 1] : KindBody{0.45f, 1};
    return Template{name, [unitNumber, body, n = std::string(name)](Engine& e) {
                        GameObject* o = e.CreateObject(n);
                        o->localScale = {body.scale, body.scale};
                        o->AddComponent<Stat>();
                        o->AddComponent<Rigidbody2D>();
                        o->AddComponent<CircleCollider2D>()->radius = body.radius;
                        // The rig is a child so that turning it to face its way leaves the
                        // unit's own scale, which the target search reads, alone. The rig
                        // and the hit flash only show, so a world not drawn goes without.
                        if (e.drawn) AttachUnitRig(e.CreateObject("Rig", o), unitNumber);
                        auto* unit = o->AddComponent<Unit>();
                        unit->attackType = AttackType(DefaultAttackType(unitNumber));
                        unit->projectileType = DefaultProjectileType(unitNumber);
                        if (e.drawn) o->AddComponent<HitFeedback>();
                        return o;
                    }};
}

// Order matters: unit n ends up at index n - 1, so the list's size is also the highest valid unit
// number.
std::vector<Template> MakeUnitTemplates() {
    std::vector<Template> list;
    for (int n = 1; n <= kUnitKindCount; ++n)
        list.push_back(MakeUnitTemplate(n));
    return list;
}

// A projectile carries a child for each variant, all of them inactive, so that a shot can show the
// one it needs without building anything.
Template MakeProjectileTemplate() {
    return Template{"Projectile", [](Engine& e) {
                        GameObject* o = e.CreateObject("Projectile");
                        auto* p = o->AddComponent<Projectile>();
                        p->speed = kProjectileSpeed;
                        for (int i = 0; i < kProjectileVariantCount; ++i) {
                            GameObject* v = e.CreateObject("Vfx" + std::to_string(i), o);
                            auto* sprite = v->AddComponent<SpriteRenderer>();
                            const auto& frames = Art().projectiles[i];
                            // A variant without frames still gets its child, with no sprite set
                            // here, so that index i in vfx remains variant i.
                            if (!frames.empty()) sprite->sprite = frames[0];
                            sprite->sortingOrder = 20;
                            // A single frame needs no animation and stays a still sprite.
                            if (frames.size() > 1) v->AddComponent<SpriteLoop>()->frames = frames;
                            v->SetActive(false);
                            p->vfx.push_back(v);
                        }
                        return o;
                    }};
}

Template MakeFloatingTextTemplate() {
    return Template{"Floating Message", [](Engine& e) {
                        // Made without a parent: whoever instantiates the message has to place it
                        // under a canvas for its anchors to have a meaning.
                        GameObject* o = CreateUIObject(e, "Floating Message", nullptr);
                        auto* rect = o->GetComponent<RectTransform>();
                        // Centred across and 62 percent of the way up the parent, a little above
                        // its middle.
                        rect->anchorMin = rect->anchorMax = {0.5f, 0.62f};
                        rect->sizeDelta = {900, 110};
                        // A dark banner keeps the message readable over any part of the field.
                        auto* banner = o->AddComponent<Image>();
                        banner->sprite = Art().panelDark;
                        banner->type = Image::Type::Sliced;
                        banner->sliceScale = kUiSliceScale;
                        // White at 0.85 alpha keeps the panel's own colours and lets some of the
                        // field show through.
                        banner->color = Color{1, 1, 1, 0.85f};
                        // The banner must not swallow presses meant for whatever lies beneath it.
                        banner->raycastTarget = false;
                        o->AddComponent<CanvasGroup>();
                        o->AddComponent<FloatingTextMotion>();
                        // The text has an object of its own, stretched over the banner, because
                        // the root already carries the Image. Its string is left unset here.
                        GameObject* label = CreateUIObject(e, "Text", o);
                        label->GetComponent<RectTransform>()->StretchToParent();
                        auto* text = label->AddComponent<Text>();
                        text->fontSize = 52;
                        text->bold = true;
                        text->alignment = TextAnchor::MiddleCenter;
                        text->color = Color::Hex(0xfff1c4);
                        return o;
                    }};
}

}  // namespace pk::game
