#include "game/scenes/login_scene.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/scene/camera.h"
#include "engine/scene/light2d.h"
#include "engine/scene/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/modal_panel.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"
#include "game/content/art.h"
#include "game/content/sprite_loop.h"
#include "game/data/data_controller.h"
#include "game/login/login_manager.h"
#include "game/login/login_services.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/lobby_layout.h"
#include "game/scenes/run_data.h"
#include "game/scenes/shell_objects.h"
#include "game/scenes/ui_parts.h"
#include "game/shell/floating_text.h"
#include "game/shell/sound_manager.h"

namespace pk::game {
namespace {

constexpr float kViewSize = 7;      // half the view height in world units, at 9:16 or wider
// Takes over from kViewSize once the aspect falls below 7.9 / 14, about 0.564.
constexpr float kViewWidth = 7.9f;  // world units always in view across
constexpr Vec2 kKeepAt{0, 0.2f};

// One unit standing in the title view. The unit number picks the animation frames together with
// state and side, and also sets where the loop starts.
struct Figure {
    int unit;
    Vec2 at;
    int side;
    AnimState state;
    bool facingLeft;
};

// Defenders around the keep and the first foes at the edge of the view.
constexpr Figure kFigures[] = {
    {1, {-1.9f, -0.9f}, kSideFriend, AnimState::Idle, false},
    {3, {1.9f, -0.9f}, kSideFriend, AnimState::Idle, true},
    {4, {-0.9f, -2.0f}, kSideFriend, AnimState::Idle, false},
    {6, {0.9f, -2.0f}, kSideFriend, AnimState::Idle, true},
    {2, {-3.2f, -4.2f}, kSideFoe, AnimState::Walk, false},
    {5, {3.3f, -4.6f}, kSideFoe, AnimState::Walk, true},
    {7, {-3.4f, -1.9f}, kSideFoe, AnimState::Walk, false},
};

// On a screen narrower than 9:16 the view grows taller, so the keep and its defenders fit.
class FitViewWidth : public Component {
  public:
    // Has to be set right after the component is added, since LateUpdate uses it without a test.
    // It points to the camera on the same object.
    Camera* camera = nullptr;

  protected:
    void LateUpdate() override {
        // The size is half the view's height, so the width in view is 2 * size * aspect. At aspect
        // 0.5 the result is 7.9 / 1 = 7.9; at 0.75 it would be 5.27, and the 7 wins. Computed
        // every frame, so a resized window is followed.
        camera->orthographicSize = std::max(kViewSize, kViewWidth / (2 * camera->aspect()));
    }
};

void BuildWorld(Engine& e) {
    const GameArt& art = Art();
    GameObject* cameraObject = e.CreateObject("Main Camera");
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->orthographicSize = kViewSize;
    camera->backgroundColor = art.fieldBackdrop;
    cameraObject->AddComponent<FitViewWidth>()->camera = camera;

    auto* ground = e.CreateObject("Field")->AddComponent<SpriteRenderer>();
    ground->sprite = art.field;
    // Behind the keep and the figures, which set no order of their own.
    ground->sortingOrder = -100;

    GameObject* keep = e.CreateObject("Keep");
    keep->localPosition = kKeepAt;
    keep->AddComponent<SpriteRenderer>()->sprite = art.keep;

    for (const Figure& f : kFigures) {
        GameObject* o = e.CreateObject("Figure");
        o->localPosition = f.at;
        // Mirrors the sprite through a negative x scale, so the same frames serve both directions.
        if (f.facingLeft) o->localScale = {-1, 1};
        o->AddComponent<SpriteRenderer>();
        auto* loop = o->AddComponent<SpriteLoop>();
        loop->frames = UnitFrames(f.unit, f.state, f.side);
        // Idle frames stay longer than walking ones.
        loop->frameTime = f.state == AnimState::Idle ? 0.22f : 0.14f;
        loop->clock = 0.07f * f.unit;  // out of step with each other
    }

    auto* torch = e.CreateObject("Light")->AddComponent<Light2D>();
    torch->gameObject()->localPosition = kKeepAt;
    // Reaches every figure: the farthest, at (3.3, -4.6), is about 5.8 from the keep.
    torch->radius = 6;
    torch->intensity = 3.5f;
}

// A rectangle across the parent's width (less a margin on each side), its top (edge 1),
// middle (0.5) or bottom (0) at y from that line of the parent.
GameObject* WideRect(Engine& e, const std::string& name, GameObject* parent, float edge, float y,
                     float height, float margin = 0) {
    GameObject* o = CreateUIObject(e, name, parent);
    auto* rt = o->GetComponent<RectTransform>();
    rt->anchorMin = {0, edge};
    rt->anchorMax = {1, edge};
    // The pivot follows the edge, so y is measured from the matching side of the rectangle. With
    // edge 1 and y -110 the top lies 110 below the parent's top; with edge 0 and y 0 the bottom
    // rests on the parent's bottom.
    rt->pivot = {0.5f, edge};
    rt->anchoredPosition = {0, y};
    rt->sizeDelta = {-2 * margin, height};
    return o;
}

// "PIXEL KEEP" on a dark banner, with a shadow one art pixel down and right.
void BuildTitle(Engine& e, GameObject* canvas) {
    const GameArt& art = Art();
    GameObject* banner = WideRect(e, "Title Banner", canvas, 1, -110, 380, 50);
    Picture(banner, art.panelDark, kNight);
    // On a narrow screen the title gets a smaller font rather than touch the banner's frame.
    auto label = [&](const char* name, Vec2 at, float height, const char* text, int size, Color ink,
                     bool bold) {
        GameObject* o = WideRect(e, name, banner, 0.5f, at.y, height, 50);
        // WideRect centres across the width, so the sideways shift is applied afterwards; the
        // shadow needs it.
        o->GetComponent<RectTransform>()->anchoredPosition.x = at.x;
        Label(o, text, size, ink, TextAnchor::MiddleCenter, bold);
        o->AddComponent<ShrinkToFit>()->fontSize = size;
    };
    // Made before the title so that it lies beneath it. Text, size and rectangle size match the
    // title's, so both shrink alike on a narrow screen; change them together.
    label("Title Shadow", {8, 42}, 170, "PIXEL KEEP", 120, Color::Hex(0x1a1022), true);
    label("Title", {0, 50}, 170, "PIXEL KEEP", 120, kGoldInk, true);
    label("Subtitle", {0, -90}, 70, "픽셀 킵 · 성을 지켜라", 54, kInk, false);
}

// The button hangs from the parent's bottom centre by its own middle, so position.y is the height
// of its centre: 260 with a height of 170 spans 175 to 345.
Button* BuildButton(Engine& e, GameObject* parent, const char* name, Vec2 position, Vec2 size,
                    const char* caption, int fontSize, bool primary) {
    Button* button = MakeButton(e, name, parent, {0.5f, 0}, {0.5f, 0.5f}, position, size, primary);
    Label(e, "Label", button->gameObject(), {0.5f, 0.5f}, {0, 4}, size, caption, fontSize, kInk,
          TextAnchor::MiddleCenter, true);
    return button;
}

// Under the name field: how many characters it holds against its limit, and why it refused
// what was typed, until the text changes again.
class NameFieldNote : public Component {
  public:
    Ref<InputField> field;
    Ref<Text> count;
    Ref<Text> note;

  protected:
    void Start() override {
        if (!field) return;
        Ref<NameFieldNote> self = this;
        field->onRefused.AddListener([self](InputField::Refusal why) {
            if (self) self->refused_ = why;
        });
    }
    void LateUpdate() override {
        if (!field) return;
        const int typed = Utf8Length(field->displayText());
        if (count) {
            count->text = fmt::format("{}/{}", typed, field->characterLimit);
            count->color = typed >= field->characterLimit ? kWarnInk : kMuted;
        }
        if (!note) return;
        // Said over the text as it came out of the refusal; gone once it changes again.
        if (refused_) {
            note->text = *refused_ == InputField::Refusal::TooLong
                             ? fmt::format(fmt::runtime(kNameTooLongFormat), field->characterLimit)
                             : kNameUndrawableText;
            refusedAt_ = field->text();
            refused_.reset();
        } else if (field->text() != refusedAt_) {
            note->text.clear();
        }
    }

  private:
    static constexpr Color kWarnInk = Color::Hex(0xf48a6a);
    std::optional<InputField::Refusal> refused_;
    std::string refusedAt_;
};

// A dimmed screen with a panel: caption, the name field and the confirm control.
void BuildDisplayNamePanel(Engine& e, GameObject* canvas, LoginSceneParts& parts) {
    const GameArt& art = Art();
    GameObject* root = Stretch(e, "Display Name Panel", canvas);
    Picture(root, nullptr, Color::Hex(0x0c0a12, 0.72f), true);
    root->AddComponent<ModalPanel>();
    GameObject* box = WideRect(e, "Box", root, 0.5f, 80, 700, 60);
    Picture(box, art.panel, Color::Hex(0x464058), true);
    GameObject* caption = WideRect(e, "Caption", box, 1, -65, 90, 40);
    Label(caption, "이름을 정해 주세요", 66, kGoldInk, TextAnchor::MiddleCenter, true);
    caption->AddComponent<ShrinkToFit>()->fontSize = 66;
    GameObject* hint = WideRect(e, "Hint", box, 1, -160, 60, 40);
    Label(hint, "3~25자, 다른 용사와 겹치지 않게", 40, kMuted);
    hint->AddComponent<ShrinkToFit>()->fontSize = 40;

    GameObject* fieldObject =
        Rect(e, "Name Field", box, {0.5f, 1}, {0.5f, 0.5f}, {0, -310}, {720, 130});
    // Inside the box with a margin however narrow the screen.
    auto* fit = fieldObject->AddComponent<FitWidth>();
    fit->maxWidth = 720;
    fit->margin = 48;
    Image* well = Picture(fieldObject, art.panelInset, kNight, true);
    auto* field = fieldObject->AddComponent<InputField>();
    field->targetGraphic = well;
    field->characterLimit = 25;
    // The text stays in the well: it moves along with the caret while typed and is cut with
    // an ellipsis otherwise.
    GameObject* window = WideRect(e, "Window", fieldObject, 0.5f, 0, 110, 30);
    window->AddComponent<RectMask>();
    Text* typed = Label(Stretch(e, "Text", window), "", 56, kInk, TextAnchor::MiddleLeft);
    typed->wrap = false;
    typed->ellipsis = true;
    Text* placeholder = Label(WideRect(e, "Placeholder", fieldObject, 0.5f, 0, 110, 30),
                              "이름 입력", 56, kMuted, TextAnchor::MiddleLeft);
    field->textComponent = typed;
    field->placeholder = placeholder;

    GameObject* notes = Rect(e, "Field Note", box, {0.5f, 1}, {0.5f, 0.5f}, {0, -410}, {720, 50});
    auto* under = notes->AddComponent<FitWidth>();  // as wide as the field above it
    under->maxWidth = 720;
    under->margin = 48;
    parts.nameNote =
        Label(Stretch(e, "Note", notes), "", 34, Color::Hex(0xf48a6a), TextAnchor::MiddleLeft);
    parts.nameNote->wrap = false;
    parts.nameNote->ellipsis = true;
    parts.nameNote->rectTransform()->SetOffsetMax({-140, 0});  // clear of the count
    parts.nameCount = Label(Stretch(e, "Count", notes), "", 34, kMuted, TextAnchor::MiddleRight);
    auto* note = box->AddComponent<NameFieldNote>();
    note->field = field;
    note->count = parts.nameCount;
    note->note = parts.nameNote;

    parts.confirmButton =
        BuildButton(e, box, "Confirm Button", {0, 130}, {460, 140}, "확인", 60, true);
    parts.displayNamePanel = root;
    parts.inputField = field;
    root->SetActive(false);
}

}  // namespace

std::shared_ptr<LoginServices> MakeLoginServices(Engine& engine, const LaunchOptions& options) {
    auto services = std::make_shared<LoginServices>();
    services->platform =
        platform::ParsePlatform(options.platform).value_or(platform::Platform::Desktop);
    // An empty option means desktop and is not reported; a name that cannot be parsed also plays
    // as desktop but is logged.
    if (!options.platform.empty() && !platform::ParsePlatform(options.platform))
        log::Error("Unknown platform \"" + options.platform + "\": playing as desktop");

    const char* account = std::getenv(DevelopmentAccount::kEnvironmentName);
    // The launch option wins over the environment variable. getenv returns null for an unset
    // variable, and a std::string cannot be made from null, hence the inner test.
    services->developmentAccount.setting =
        !options.account.empty() ? options.account : (account ? account : "");
    // Set even when an account was given above.
    services->developmentAccount.filePath = DataPath(DevelopmentAccount::kFileName);

    // Other platforms stop here, with the games sign-in, device identifier and update factory left
    // at their defaults, so code using these must allow for that.
    if (services->platform != platform::Platform::Android) return services;
    const char* key = std::getenv("PIXELKEEP_GAMES_KEY");
    services->gamesSignIn =
        std::make_shared<platform::StandInGamesSignIn>(key ? key : "", "stand-in-player");
    services->deviceId = "stand-in-device";
    // Stays NoUpdate when the variable is unset. After a failed parse the log promises no update,
    // which holds as long as ParseUpdateScript leaves the script untouched on failure.
    platform::StandInAppUpdate::Script script = platform::StandInAppUpdate::Script::NoUpdate;
    if (const char* update = std::getenv("PIXELKEEP_UPDATE");
        update && !platform::ParseUpdateScript(update, script))
        log::Error(std::string("Unknown PIXELKEEP_UPDATE \"") + update + "\": no update offered");
    // The factory below keeps this bare pointer, so the engine must outlive the services and the
    // update services made from them.
    MainThreadQueue* queue = &engine.mainThread;
    // Each call makes a fresh service with the same script. Its answers are posted to the main
    // thread queue instead of being run on the spot.
    services->makeAppUpdateService = [script, queue] {
        return std::make_unique<platform::StandInAppUpdate>(
            script, [queue](std::function<void()> answer) { queue->Post(std::move(answer)); });
    };
    return services;
}

LoginSceneParts BuildLoginScene(Engine& e, const LaunchOptions& options,
                                std::shared_ptr<LoginServices> services) {
    const GameArt& art = Art();
    LoginSceneParts parts;
    RegisterLoadingUi();
    // Objects of a builder wake when it finishes, so a new controller is not Instance yet.
    DataController* data = DataController::Instance ? DataController::Instance.get()
                                                    : MakeDataControllerObject(e, options.backend);
    BuildSoundManager(e);
    e.CreateObject("EventSystem")->AddComponent<EventSystem>();
    BuildWorld(e);

    GameObject* canvas = CreateCanvas(e, "Canvas");
    canvas->tag = "Canvas";
    BuildTitle(e, canvas);

    bool android = services && services->platform == platform::Platform::Android;
    GameObject* footer = WideRect(e, "Footer", canvas, 0, 0, 620);
    Picture(Stretch(e, "Shade", footer), nullptr, Color::Hex(0x1a1022, 0.55f));
    parts.startButton = BuildButton(e, footer, "Start Button", {0, android ? 330.0f : 260.0f},
                                    {620, 170}, "시작하기", 76, true);
    if (android)
        parts.guestButton = BuildButton(e, footer, "Guest Button", {0, 160}, {460, 110},
                                        "게스트로 시작", 46, false);
    GameObject* backing = WideRect(e, "Status Backing", footer, 1, 0, 170, 20);
    Picture(backing, art.panelDark, kNight);
    parts.statusText = Label(WideRect(e, "Status", footer, 1, -20, 130, 50), "", 40, kInk);
    parts.statusText->lineSpacing = 1.25f;
    auto* shown = footer->AddComponent<BackingWhileText>();
    shown->text = parts.statusText;
    shown->backing = backing->GetComponent<Image>();
    parts.statusText->wrap = true;

    BuildDisplayNamePanel(e, canvas, parts);
    Stretch(e, FloatingText::kParentName, canvas);

    auto* manager = e.CreateObject("LoginManager")->AddComponent<LoginManager>();
    manager->statusText = parts.statusText;
    manager->displayNamePanel = parts.displayNamePanel;
    manager->inputField = parts.inputField;
    manager->iAPManager = data->iAPManager;
    manager->services = std::move(services);
    parts.manager = manager;

    Ref<LoginManager> target = manager;
    auto click = [target](void (LoginManager::*operation)()) {
        return [target, operation] {
            if (SoundManager* sound = SoundManager::Instance.get()) sound->CreateUISFX(kUiClick);
            if (target) (target.get()->*operation)();
        };
    };
    parts.startButton->onClick.AddListener(click(&LoginManager::CheckUpdate));
    if (parts.guestButton)
        parts.guestButton->onClick.AddListener(click(&LoginManager::CheckUpdateAsGuest));
    parts.confirmButton->onClick.AddListener(click(&LoginManager::SetUserName));
    // Return in the name field confirms too.
    parts.inputField->onSubmit.AddListener([target](const std::string&) {
        if (target) target->SetUserName();
    });
    return parts;
}

}  // namespace pk::game
