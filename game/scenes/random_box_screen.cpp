#include "game/scenes/random_box_screen.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/scene/camera.h"
#include "engine/scene/light2d.h"
#include "engine/scene/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/modal_panel.h"
#include "engine/ui/text.h"
#include "game/content/art.h"
#include "game/content/sprite_loop.h"
#include "game/data/random_box_ui.h"
#include "game/scenes/ui_parts.h"
#include "game/shell/sound_manager.h"

namespace pk::game {

namespace {

// Drawing orders above everything of the lobby and the battle.
constexpr int kBackdropOrder = 900;
// The glow takes kRaysOrder + 1, so the gap up to kBoxOrder must stay at least two wide for it to
// remain behind the box.
constexpr int kRaysOrder = 905;
constexpr int kBoxOrder = 910;
constexpr int kFigureOrder = 920;
constexpr int kSparkleOrder = 960;

// Taken from the reveal's own delay, so that the box and its caption leave on the same timing the
// reveal uses; change it there, not here.
constexpr float kBoxSeconds = RandomBoxUI::kRevealDelay;
constexpr Vec2 kFigureFeet{0, -0.9f};  // world units: the figure stands a little low
constexpr Vec2 kHalo{0, 0.7f};         // middle of the figure

// Hides its object once this many seconds have passed: the box and its caption belong to the
// first second only.
class HideAfter : public Component {
  public:
    float seconds = 1;

  protected:
    void Update() override {
        // The age is never reset, so an object switched on again after its time is up hides at its
        // next update.
        age_ += engine().time.deltaTime;
        if (age_ >= seconds) gameObject()->SetActive(false);
    }

  private:
    float age_ = 0;
};

// The opening's sound, once the screen is up.
class BoxSound : public Component {
  protected:
    void Start() override {
        // The sound manager may be absent, in which case the box opens silently.
        if (SoundManager* sound = SoundManager::Instance.get()) sound->CreateUISFX(kUiBoxOpen);
    }
};

// The scene's lights glow over every sprite, the reveal's backdrop too: they rest while it shows.
class LightsOut : public Component {
  protected:
    void OnEnable() override {
        // The lights are looked up once, on enabling; one created while the screen is up is not
        // put out by this.
        for (Light2D* light : engine().FindObjectsOfType<Light2D>()) {
            light->SetEnabled(false);
            lights_.push_back(light);
        }
    }
    void OnDisable() override {
        // A light may have gone while the screen was up, so each reference is tested first.
        // Clearing the list lets a later enable start afresh.
        for (const Ref<Light2D>& light : lights_)
            if (light) light->SetEnabled(true);
        lights_.clear();
    }

  private:
    std::vector<Ref<Light2D>> lights_;
};

// One white pixel, made on first use and shared from then on. White leaves the renderer's colour
// unchanged, so the caller picks the fill by tinting and the size by scaling.
SpriteRef Blank() {
    static const SpriteRef sprite = MakeSprite(
        "reveal_blank", std::make_shared<PixelImage>(1, 1, Rgba8{255, 255, 255, 255}), 1);
    return sprite;
}

// Position and scale are local to the parent: the glow, placed at {0, 0} under the rays, sits on
// kHalo with them.
SpriteRenderer* WorldSprite(Engine& e, const std::string& name, GameObject* parent,
                            const SpriteRef& sprite, int order, Vec2 position, float scale) {
    GameObject* o = e.CreateObject(name, parent);
    o->localPosition = position;
    o->localScale = {scale, scale};
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = sprite;
    r->sortingOrder = order;
    return r;
}

// Returns the loop so that callers can adjust the rest: the box turns looping off, the rays set a
// spin, the sparkles shift their clocks.
SpriteLoop* Loop(GameObject* o, const std::vector<SpriteRef>& frames, float frameTime) {
    auto* loop = o->AddComponent<SpriteLoop>();
    loop->frames = frames;
    loop->frameTime = frameTime;
    return loop;
}

}  // namespace

Template RandomBoxScreenTemplate() {
    return Template{
        "Random Box UI", [](Engine& e) {
            const GameArt& art = Art();
            GameObject* root = e.CreateObject("Random Box UI");
            auto* reveal = root->AddComponent<RandomBoxUI>();
            reveal->figureScale = 1.3f;
            root->AddComponent<LightsOut>();
            reveal->figureSortingOrder = kFigureOrder;
            reveal->figureOffset = kFigureFeet;

            // Seen only in a scene without a camera of its own (an older camera draws instead).
            auto* camera = e.CreateObject("Reveal Camera", root)->AddComponent<Camera>();
            camera->orthographicSize = 5;
            camera->backgroundColor = Color::Hex(0x140f1c);

            SpriteRenderer* dim =
                WorldSprite(e, "Backdrop", root, Blank(), kBackdropOrder, {0, 0}, 80);
            dim->color = Color::Hex(0x140f1c, 0.93f);

            // The first second: the box shakes open.
            if (!art.boxFrames.empty()) {
                SpriteRenderer* box =
                    WorldSprite(e, "Box", root, art.boxFrames[0], kBoxOrder, {0, -0.2f}, 2);
                SpriteLoop* opening = Loop(box->gameObject(), art.boxFrames,
                                           kBoxSeconds * 0.9f / art.boxFrames.size());
                opening->loop = false;
                box->gameObject()->AddComponent<HideAfter>()->seconds = kBoxSeconds;
                box->gameObject()->AddComponent<BoxSound>();
            }

            // Effect 1: slow rays and a warm glow behind the figure.
            GameObject* rays =
                WorldSprite(e, "Rays", root, art.fxRays, kRaysOrder, kHalo, 1.5f)->gameObject();
            rays->GetComponent<SpriteRenderer>()->color = Color{1, 1, 1, 0.7f};
            Loop(rays, {art.fxRays}, 1)->spin = 24;
            WorldSprite(e, "Glow", rays, art.fxGlow, kRaysOrder + 1, {0, 0}, 1.3f);
            rays->SetActive(false);
            reveal->fx1 = rays;

            // Effect 2: sparkles twinkling around it, out of step with each other.
            GameObject* sparkles = e.CreateObject("Sparkles", root);
            const Vec2 spots[] = {
                {-1.7f, 2.2f}, {1.8f, 1.6f}, {-1.4f, -0.6f}, {1.5f, -1.0f}, {0.2f, 2.9f}};
            for (size_t i = 0; i < std::size(spots); ++i) {
                SpriteRenderer* s = WorldSprite(e, "Sparkle", sparkles, art.fxSparkles.at(0),
                                                kSparkleOrder, spots[i], 1.6f);
                Loop(s->gameObject(), art.fxSparkles, 0.12f)->clock = 0.17f * float(i);
            }
            sparkles->SetActive(false);
            reveal->fx2 = sparkles;

            GameObject* canvas = CreateCanvas(e, "Random Box Canvas");
            canvas->SetParent(root, false);
            canvas->GetComponent<Canvas>()->sortingOrder = 500;
            canvas->AddComponent<ModalPanel>();

            Text* opening = Label(e, "Opening", canvas, {0.5f, 0.5f}, {0, -420}, {900, 90},
                                  "상자를 여는 중…", 56, kMuted);
            opening->gameObject()->AddComponent<HideAfter>()->seconds = kBoxSeconds;

            Text* name = Label(e, "Unit Name", canvas, {0.5f, 0.5f}, {0, -420}, {1000, 130}, "",
                               100, kGoldInk, TextAnchor::MiddleCenter, true);
            // Also true of a spare copy of a unit already owned, unlike "new unit".
            Label(e, "Heading", name->gameObject(), {0.5f, 0.5f}, {0, 1130}, {1000, 110},
                  "유닛 획득!", 80, kInk, TextAnchor::MiddleCenter, true);
            reveal->ownedText = Label(e, "Owned", name->gameObject(), {0.5f, 0.5f}, {0, -120},
                                      {1000, 90}, "", 60, kGoldInk, TextAnchor::MiddleCenter, true);
            name->gameObject()->SetActive(false);
            reveal->unitNameText = name;

            Button* close = MakeButton(e, "Close Button", canvas, {0.5f, 0.5f}, {0.5f, 0.5f},
                                       {0, -690}, {520, 150}, true);
            Label(e, "Label", close->gameObject(), {0.5f, 0.5f}, {0, 0}, {480, 110}, "확인", 60,
                  kInk, TextAnchor::MiddleCenter, true);
            Ref<RandomBoxUI> target = reveal;
            close->onClick.AddListener([target] {
                if (SoundManager* sound = SoundManager::Instance.get())
                    sound->CreateUISFX(kUiConfirm);
                if (target) target->OnCloseButton();
            });
            close->gameObject()->SetActive(false);
            reveal->closeButton = close->gameObject();
            return root;
        }};
}

}  // namespace pk::game
