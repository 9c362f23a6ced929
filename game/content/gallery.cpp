/*
 * Builds a two-page showcase of the game's art: a table of units in each animation state, then a
 * battle scene above a sample of the interface. BuildGallery makes the camera and canvas, then
 * points a Builder at one page's object list after the other while it fills them. GalleryPages
 * switches those lists on and off to turn the page. Small components keep the exhibits moving by
 * repeating attacks, projectile flights and the torch's flicker.
 */
#include "game/content/gallery.h"

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/scene/camera.h"
#include "engine/scene/light2d.h"
#include "engine/scene/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/art.h"
#include "game/content/sprite_loop.h"
#include "game/content/unit_painter.h"
#include "game/content/unit_rig.h"

namespace pk::game {

namespace {

// Layout is written in the pixels of a 540 x 960 screen, origin at the bottom-left. The
// camera shows 30 world units over the screen's height (32 pixels per unit: every art pixel
// two screen pixels); the canvas is 1920 units high, 2 per pixel. World x counts from the
// screen's middle and UI objects anchor there too, so both stay aligned on any aspect.
constexpr float kOrthoSize = 15;
// Follows from the camera: 960 pixels over 2 * 15 world units is 32.
constexpr float kPixelsPerWorldUnit = 32;

// The screen's middle, pixel (270, 480), is the world origin; pixel (302, 480) is (1, 0).
Vec2 World(float px, float py) {
    return {(px - 270) / kPixelsPerWorldUnit, (py - 480) / kPixelsPerWorldUnit};
}

// Turns the gallery's pages: on a tap, a key, or every kPageSeconds.
class GalleryPages : public Component {
  public:
    // The objects of each page, filled by Builder through Keep; an object missing from its list
    // would stay visible on both pages.
    std::vector<std::vector<Ref<GameObject>>> pages;
    int page = 0;
    float clock = 0;

    // Wraps past the last page, so with two pages Show(2) shows page 0. Needs at least one page,
    // as the modulo divides by their count, and p must not be negative. Restarting the clock gives
    // a page turned by hand its full time too.
    void Show(int p) {
        page = p % int(pages.size());
        for (size_t i = 0; i < pages.size(); ++i)
            for (auto& o : pages[i])
                if (o) o->SetActive(int(i) == page);
        clock = 0;
    }

  protected:
    void Start() override { Show(0); }
    // Several inputs in one frame still turn a single page, because they are merged into one flag.
    // Unscaled time keeps the pages turning whatever the game's time scale.
    void Update() override {
        const Input& in = engine().input;
        bool turn = false;
        for (const Touch& t : in.touches())
            turn |= t.phase == TouchPhase::Began;
        for (int key : {int(kKeySpace), int(kKeyReturn), int(kKeyRight), int(kKeyLeft)})
            turn |= in.GetKeyDown(key);
        clock += engine().time.unscaledDeltaTime;
        if (turn || clock >= kPageSeconds) Show(page + 1);
    }
};

// Fires a rig's "Attack" trigger at a steady beat.
class GalleryAttacker : public Component {
  public:
    Ref<Animator> animator;
    float interval = 1;
    // Starts level with the default interval, so an attacker left at the defaults strikes on its
    // first update.
    float clock = 1;

  protected:
    void Update() override {
        clock += engine().time.deltaTime;
        if (clock >= interval && animator) {
            // Subtracting keeps the overshoot, so the beat doesn't drift: a clock of 1.02 with
            // interval 1 goes on from 0.02.
            clock -= interval;
            animator->SetTrigger("Attack");
        }
    }
};

// Flies a projectile from a to b again and again, turned as the battle turns them: the
// picture's lower side leads.
class GalleryFlight : public Component {
  public:
    Vec2 from, to;
    float seconds = 1;
    float clock = 0;

  protected:
    // The two ends must be set before this runs, since the angle is worked out once. The picture
    // points down, so it needs a net 90 degrees on top of the flight's angle: a flight to the
    // right has angle 0 and is turned by 90, which brings the lower side to the right.
    void Start() override {
        Vec2 d = to - from;
        gameObject()->localRotation = std::atan2(d.y, d.x) * kRad2Deg + 180 - 90;
    }
    void Update() override {
        clock += engine().time.deltaTime;
        // Runs from 0 up to but not including 1, then jumps back to the start; 1.2 seconds into a
        // 0.9 second flight gives a third of the way. The duration must not be zero.
        float t = std::fmod(clock, seconds) / seconds;
        gameObject()->localPosition = from + (to - from) * t;
    }
};

// A torch-like light between intensity 4 and 5.
class GalleryFlicker : public Component {
  protected:
    void Update() override {
        // Picks a new value every frame, replacing the intensity set when the light was made.
        if (auto* l = GetComponent<Light2D>())
            l->intensity = engine().effectsRandom.Range(4.0f, 5.0f);
    }
};

// Shared state for laying out both pages. The canvas and page pointers must be set before the
// first object is made. Creating a Builder also calls Art(), so it builds the art if nothing has
// done so yet.
struct Builder {
    Engine& engine;
    GameObject* canvas = nullptr;
    // Points into GalleryPages::pages, so that outer vector must not grow while a page is being
    // filled.
    std::vector<Ref<GameObject>>* page = nullptr;
    const GameArt& art = Art();

    GameObject* Keep(GameObject* o) {
        page->push_back(o);
        return o;
    }

    // World sprite at a screen point.
    GameObject* Sprite(const SpriteRef& s, float px, float py, int order = 0, Vec2 scale = {1, 1},
                       Color color = Color::White()) {
        GameObject* o = Keep(engine.CreateObject(s ? s->name : "sprite"));
        o->localPosition = World(px, py);
        // Works out to 32 / 2 / 16 = 1 in each direction, so a world sprite keeps its natural size
        // of two screen pixels per art pixel unless a scale is passed.
        o->localScale = Scale(scale, {kPixelsPerWorldUnit / 2 / kWorldPixelsPerUnit,
                                      kPixelsPerWorldUnit / 2 / kWorldPixelsPerUnit});
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = s;
        r->sortingOrder = order;
        r->color = color;
        return o;
    }

    // A unit of a kind at a screen point (its feet), facing left, or right with flip.
    UnitRig* Unit(int n, float px, float py, int side, bool flip = false, float run = 0) {
        GameObject* o = Keep(engine.CreateObject("unit"));
        o->localPosition = World(px, py);
        // A negative x scale mirrors the whole object, which turns the unit to face right.
        o->localScale = {flip ? -1.0f : 1.0f, 1};
        UnitRig* rig = AttachUnitRig(o, n, side);
        rig->animator->SetFloat("RunState", run);
        return rig;
    }

    void Attacking(UnitRig* rig, int attackType, float interval, float phase = 0) {
        // Spreads the attack types over the animator's value: types 0, 1 and 2 give 0, 0.5 and 1.
        rig->animator->SetFloat("NormalState", attackType * 0.5f);
        rig->animator->SetFloat("AttackSpeed", 1);
        auto* a = rig->gameObject()->AddComponent<GalleryAttacker>();
        a->animator = rig->animator;
        a->interval = interval;
        // Makes the first strike come after phase seconds: interval 1.2 and phase 0.5 start the
        // clock at 0.7. Different phases keep neighbours from striking together.
        a->clock = interval - phase;
    }

    // Plays the death frames directly, without a rig, so that the fall can repeat.
    void Dying(int n, float px, float py, int side, bool flip = false) {
        const auto& death = art.UnitFrames(n, AnimState::Death, side);
        GameObject* o = Keep(engine.CreateObject("dying"));
        o->localPosition = World(px, py);
        o->localScale = {flip ? -1.0f : 1.0f, 1};
        o->AddComponent<SpriteRenderer>();
        auto* loop = o->AddComponent<SpriteLoop>();
        loop->frames = death;
        // Repeats the last frame so the body lies still before the loop restarts. Four death
        // frames become twelve, or 1.8 seconds, of which the last nine steps (1.35 seconds) show
        // the same picture.
        for (int i = 0; i < 8; ++i)
            loop->frames.push_back(death.back());
        loop->frameTime = 0.15f;
    }

    // Takes both ends in screen pixels and converts them for GalleryFlight. The frames are looped
    // only if there are at least two; an empty list, as the arrow passes, leaves the first picture
    // still.
    void Flight(const SpriteRef& first, const std::vector<SpriteRef>& frames, Vec2 a, Vec2 b,
                float seconds) {
        GameObject* o = Sprite(first, a.x, a.y, 5);
        auto* f = o->AddComponent<GalleryFlight>();
        f->from = World(a.x, a.y), f->to = World(b.x, b.y), f->seconds = seconds;
        if (frames.size() > 1) {
            auto* loop = o->AddComponent<SpriteLoop>();
            loop->frames = frames;
            loop->frameTime = 0.08f;
        }
    }

    // A UI object centred at a screen point, w x h pixels.
    GameObject* Ui(const std::string& name, float px, float py, float w, float h,
                   GameObject* parent = nullptr) {
        GameObject* o = CreateUIObject(engine, name, parent ? parent : canvas);
        if (!parent) Keep(o);
        auto* rt = o->GetComponent<RectTransform>();
        if (!parent) {
            // Anchored to the middle of the bottom edge, so x counts from the screen's centre and
            // y from the bottom, both doubled into canvas units: pixel (40, 100) becomes (-460,
            // 200).
            rt->anchorMin = rt->anchorMax = {0.5f, 0};
            rt->anchoredPosition = {(px - 270) * 2, py * 2};
        } else {
            rt->anchoredPosition = {px * 2, py * 2};  // from the parent's centre
        }
        rt->sizeDelta = {w * 2, h * 2};
        return o;
    }

    Image* Picture(const SpriteRef& s, float px, float py, float w, float h, bool sliced = false,
                   GameObject* parent = nullptr) {
        auto* img = Ui(s ? s->name : "image", px, py, w, h, parent)->AddComponent<Image>();
        img->sprite = s;
        // Page turns read touches straight from the input, so pictures needn't catch them.
        img->raycastTarget = false;
        if (sliced) img->type = Image::Type::Sliced, img->sliceScale = kUiSliceScale;
        return img;
    }

    // An image at its natural size: two screen pixels per art pixel.
    Image* Icon(const SpriteRef& s, float px, float py, float scale = 1) {
        return Picture(s, px, py, s->width * 2 * scale, s->height * 2 * scale);
    }

    // The font size is passed on as it is, while Ui doubles w and h; a size of 36 goes with a box
    // 50 pixels high, which is 100 canvas units.
    Text* Label(const std::string& text, float px, float py, float w, float h, int fontSize,
                Color color = Color::Hex(0xf4f2ec), TextAnchor align = TextAnchor::MiddleCenter,
                GameObject* parent = nullptr) {
        auto* t = Ui("label", px, py, w, h, parent)->AddComponent<Text>();
        t->text = text;
        t->fontSize = fontSize;
        t->color = color;
        t->alignment = align;
        t->raycastTarget = false;
        t->wrap = false;
        return t;
    }

    void TitleBar(const std::string& title, const std::string& pageText) {
        Picture(art.panelDark, 270, 930, 540, 60, true);
        Label(title, 200, 930, 380, 50, 36, Color::Hex(0xf8e070), TextAnchor::MiddleLeft)->bold =
            true;
        Label(pageText, 490, 930, 80, 50, 28, Color::Hex(0xcacbd8));
    }

    void UnitsPage();
    void WorldAndUiPage();
};

// Draws a table with a row per unit kind, 68 pixels apart, and a column per animation state, 72
// pixels apart. The header labels and the figures use the same x formula and must change together.
void Builder::UnitsPage() {
    TitleBar("픽셀 킵 · 유닛 도감", "1 / 2");
    static const char* kStateNames[kAnimStateCount] = {"대기",   "걷기", "근접",
                                                       "원거리", "마법", "사망"};
    for (int c = 0; c < kAnimStateCount; ++c)
        Label(kStateNames[c], 112 + 72 * c, 882, 72, 30, 26, Color::Hex(0xe8c98a));
    for (int r = 0; r < kUnitKindCount; ++r) {
        int n = r + 1;
        // Rows are 66 pixels high with a gap of 2: row 0 spans 864 down to 798 and row 1 starts at
        // 796.
        float top = 864 - 68.0f * r, bottom = top - 66;
        // A strip of ground for the row.
        Color tint = r % 2 ? Color{0.8f, 0.85f, 0.8f, 1} : Color::White();
        // Tiles are 32 screen pixels wide, so fifteen of them run from x 76 to 556, just past the
        // screen's right edge. Adding the row to the index shifts the pattern of variants from row
        // to row, and order -100 keeps the ground behind the figures.
        for (int i = 0; i < 15; ++i)
            for (int j = 0; j < 2; ++j)
                Sprite(art.groundTiles[(i + j + r) % art.groundTiles.size()], 92 + 32 * i,
                       bottom + 16 + 32 * j, -100, {1, 1}, tint);
        Picture(art.UnitPortrait(n), 40, bottom + 33, 64, 64);
        // A picture without a sprite, coloured as a dark strip between the portrait and the name
        // so the text stands out.
        auto* strip = Picture(nullptr, 40, bottom + 9, 64, 16);
        strip->color = Color{0, 0, 0, 0.6f};
        Label(art.units[r].name, 40, bottom + 9, 64, 16, 24);
        float feet = bottom + 17;
        for (int c = 0; c < kAnimStateCount; ++c) {
            float x = 112 + 72.0f * c;
            AnimState s = AnimState(c);
            // Death is looped from its frames by Dying; the other states go through a rig.
            if (s == AnimState::Death) {
                Dying(n, x, feet, kSideFriend);
                continue;
            }
            UnitRig* rig = Unit(n, x, feet, kSideFriend, false, s == AnimState::Walk ? 0.5f : 0);
            // Relies on the three attack states being consecutive and in the order of the attack
            // types, so the distance from MeleeAttack is the type. The phase makes each row strike
            // 0.07 seconds after the one above.
            if (s >= AnimState::MeleeAttack && s <= AnimState::MagicAttack)
                Attacking(rig, c - int(AnimState::MeleeAttack), 1.0f, 0.07f * r);
        }
    }
}

// Fills the upper part of the screen with world objects and the lower part with a panel of
// interface samples. Positions are fixed by hand in screen pixels, so moving one exhibit means
// moving what belongs to it, such as a fighter's HP bar.
void Builder::WorldAndUiPage() {
    TitleBar("픽셀 킵 · 전장과 인터페이스", "2 / 2");
    // The field's north-west corner and the keep, with a skirmish.
    Vec2 corner = World(-20, 900);
    GameObject* field = Sprite(art.field, 0, 0, -1000);
    // Replaces the position given to Sprite. The field's picture is placed by its middle, so
    // stepping 22 units right and down from the corner leaves the north-west corner of the wall at
    // pixel (-20, 900), just off the left edge.
    field->localPosition = corner + Vec2{22, -22};
    Sprite(art.keep, 330, 640, 0);
    GameObject* torch = Keep(engine.CreateObject("torch"));
    torch->localPosition = World(330, 690);
    auto* light = torch->AddComponent<Light2D>();
    light->radius = 4;
    light->intensity = 4.5f;
    torch->AddComponent<GalleryFlicker>();

    // Intervals and phases differ from fighter to fighter, so the skirmish doesn't move in step.
    Attacking(Unit(1, 220, 650, kSideFriend), kAttackMelee, 1.0f);
    Attacking(Unit(8, 170, 655, kSideFoe, true), kAttackMelee, 1.2f, 0.5f);
    Attacking(Unit(3, 300, 585, kSideFriend), kAttackRanged, 1.0f, 0.3f);
    Attacking(Unit(4, 420, 600, kSideFriend), kAttackMagic, 1.3f, 0.6f);
    Unit(6, 470, 680, kSideFriend);
    Unit(5, 420, 760, kSideFriend, false, 0.5f);
    Unit(9, 110, 800, kSideFoe, true, 0.5f);
    Unit(2, 80, 720, kSideFoe, true, 0.5f);
    Attacking(Unit(7, 240, 815, kSideFoe, true), kAttackRanged, 1.4f, 0.2f);
    Dying(12, 130, 600, kSideFoe, true);
    Flight(art.projectiles[kProjectileArrow][0], {}, {285, 600}, {115, 815}, 0.9f);
    Flight(art.projectiles[kProjectileMagicBolt][0], art.projectiles[kProjectileMagicBolt],
           {395, 630}, {95, 735}, 1.2f);
    Flight(art.projectiles[kProjectileBaseShot][0], art.projectiles[kProjectileBaseShot],
           {330, 720}, {245, 830}, 1.0f);
    // HP bars over the fighters.
    struct Bar {
        float x, y, fill;
        bool friendly;
    };
    for (const Bar& b :
         {Bar{220, 700, 0.8f, true}, Bar{170, 705, 0.35f, false}, Bar{300, 635, 1.0f, true},
          Bar{420, 650, 0.6f, true}, Bar{110, 850, 0.9f, false}, Bar{80, 770, 0.7f, false},
          Bar{330, 745, 0.95f, true}, Bar{240, 865, 0.5f, false}}) {
        Picture(art.hpFrame, b.x, b.y, 44, 8, true);
        Image* fill = Picture(b.friendly ? art.hpFillFriend : art.hpFillFoe, b.x, b.y, 40, 4, true);
        // The bar is centred, so narrowing it would pull in both ends; moving it left by half the
        // lost width keeps the left end in place. Fill 0.35 gives a width of 28 and a shift of 26
        // canvas units, leaving the left end at -40 as for a full bar.
        fill->GetComponent<RectTransform>()->sizeDelta.x = 80 * b.fill;
        fill->GetComponent<RectTransform>()->anchoredPosition.x -= 80 * (1 - b.fill) / 2;
    }

    // The interface skin on a panel.
    Picture(art.panel, 270, 282, 532, 548, true);
    // Buttons: primary and secondary, each normal, pressed and disabled.
    const SpriteRef buttons[6] = {art.buttonPrimary,          art.buttonPrimaryPressed,
                                  art.buttonPrimaryDisabled,  art.buttonSecondary,
                                  art.buttonSecondaryPressed, art.buttonSecondaryDisabled};
    const char* words[6] = {"출전", "출전", "출전", "강화", "강화", "강화"};
    for (int i = 0; i < 6; ++i) {
        float x = 54 + 86.0f * i, y = 512;
        Picture(buttons[i], x, y, 80, 44, true);
        // The remainder picks the state in both halves of the list: 0 normal, 1 pressed, 2
        // disabled. A pressed button's word sits 3 pixels lower than the others, following the
        // button down.
        bool disabled = i % 3 == 2;
        Label(words[i], x, y + (i % 3 == 1 ? -1 : 2), 80, 40, 30,
              disabled ? Color::Hex(0x9c9aae) : Color::Hex(0xf4f2ec))
            ->bold = true;
    }
    // Tabs and the currency counters.
    const char* tabs[3] = {"유닛", "상점", "스테이지"};
    for (int i = 0; i < 3; ++i) {
        float x = 70 + 112.0f * i;
        Picture(i == 0 ? art.tabOn : art.tabOff, x, 446, 108, 40, true);
        Label(tabs[i], x, 444, 108, 36, 28, i == 0 ? Color::Hex(0xf8e070) : Color::Hex(0xc8945a));
    }
    Picture(art.panelInset, 455, 458, 140, 30, true);
    Icon(art.iconGold, 398, 458);
    Label("12,500", 462, 458, 100, 30, 28, Color::Hex(0xf8e070), TextAnchor::MiddleRight);
    Picture(art.panelInset, 455, 422, 140, 30, true);
    Icon(art.iconCrystal, 398, 422);
    Label("340", 462, 422, 100, 30, 28, Color::Hex(0xa8dcf8), TextAnchor::MiddleRight);
    // Icons.
    const SpriteRef icons[] = {
        art.iconGold,  art.iconCrystal, art.iconMana,     art.iconStar,    art.iconStarEmpty,
        art.iconLock,  art.iconMusicOn, art.iconMusicOff, art.iconSoundOn, art.iconSoundOff,
        art.iconClose, art.iconBack,    art.iconPlus};
    Picture(art.panelInset, 270, 372, 510, 44, true);
    // The 13 repeats the length of the icon list, so the two must change together.
    for (int i = 0; i < 13; ++i)
        Icon(icons[i], 36 + 39.0f * i, 372);
    // Deployment cards with portrait, cost badge and name.
    const int cardUnits[3] = {1, 3, 4}, costs[3] = {2, 3, 4};
    for (int i = 0; i < 3; ++i) {
        float x = 56 + 84.0f * i, y = 262;
        Picture(art.card, x, y, 76, 104, true);
        Picture(art.UnitPortrait(cardUnits[i]), x, y + 10, 60, 60);
        Label(art.units[cardUnits[i] - 1].name, x, y - 36, 70, 20, 24);
        Icon(art.cardCostBadge, x - 30, y + 44);
        Label(std::to_string(costs[i]), x - 30, y + 44, 28, 28, 28)->bold = true;
    }
    // Bars and the gold packages.
    Picture(art.hpFrame, 420, 304, 190, 16, true);
    // The centres are chosen so both fills start at the same left end: 395 - 68 and 370 - 43 both
    // give 327, 2 pixels inside the frame's edge at 325.
    Picture(art.hpFillFriend, 395, 304, 136, 8, true);
    Picture(art.hpFrame, 420, 280, 190, 16, true);
    Picture(art.hpFillFoe, 370, 280, 86, 8, true);
    for (int i = 0; i < 3; ++i)
        Icon(art.goldPackages[i], 350 + 70.0f * i, 230);
    // The random box opening: glow, rays, the box and its sparkles.
    Icon(art.fxGlow, 110, 100, 1.6f);
    Image* rays = Icon(art.fxRays, 110, 100, 0.85f);
    rays->color = Color{1, 1, 1, 0.8f};
    Image* box = Icon(art.boxFrames[0], 110, 92);
    auto* boxLoop = box->gameObject()->AddComponent<SpriteLoop>();
    boxLoop->frames = art.boxFrames;
    // Six extra copies of the last frame hold the open box for 7 * 0.18 = 1.26 seconds before it
    // closes again.
    for (int i = 0; i < 6; ++i)
        boxLoop->frames.push_back(art.boxFrames.back());
    boxLoop->frameTime = 0.18f;
    // Naming std::tuple on the first entry settles the element type for the whole list; the other
    // entries are bare braces and couldn't be deduced alone. The third value starts each sparkle
    // at its own point in the loop.
    for (auto [x, y, phase] :
         {std::tuple{60.0f, 150.0f, 0.0f}, {165, 140, 0.2f}, {150, 50, 0.35f}, {65, 60, 0.1f}}) {
        Image* s = Icon(art.fxSparkles[0], x, y);
        auto* loop = s->gameObject()->AddComponent<SpriteLoop>();
        loop->frames = art.fxSparkles;
        loop->frameTime = 0.12f;
        loop->clock = phase;
    }
    for (int i = 0; i < 4; ++i) {
        // Indexes into the box frames, so the animation needs at least six of them.
        static const int kShown[4] = {0, 3, 4, 5};
        Icon(art.boxFrames[kShown[i]], 270 + 70.0f * i, 100);
    }
    Label("무작위 상자", 375, 160, 280, 30, 28, Color::Hex(0xe8c98a));
}

}  // namespace

// Creates the camera and canvas first, since the pages are laid out against both.
void BuildGallery(Engine& engine) {
    GameObject* cam = engine.CreateObject("Main Camera");
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographicSize = kOrthoSize;
    camera->backgroundColor = Color::Hex(0x2a2434);
    Builder b{engine};
    b.canvas = CreateCanvas(engine, "Gallery Canvas");
    auto* pages = engine.CreateObject("Gallery Pages")->AddComponent<GalleryPages>();
    // Both lists must exist before their addresses are taken below; a later resize could move them
    // and leave the Builder's pointer dangling.
    pages->pages.resize(2);
    b.page = &pages->pages[0];
    b.UnitsPage();
    b.page = &pages->pages[1];
    b.WorldAndUiPage();
    // Hides the second page at once; until GalleryPages::Start runs, both pages would otherwise be
    // active.
    pages->Show(0);
}

void RegisterGalleryScene(Engine& engine) {
    engine.scenes.Register(kGallerySceneName, BuildGallery);
}

}  // namespace pk::game
