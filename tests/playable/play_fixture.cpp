#include "tests/playable/play_fixture.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/animator.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/battle/stat.h"
#include "game/battle/unit.h"

namespace pk::game::testing {

// The number is padded to three digits, so 3 gives "Unit003". The lambda keeps its own string copy
// because the local buffer is gone by the time the template is instantiated.
Template PlayField::UnitTemplate(int unitNumber) {
    char name[16];
    std::snprintf(name, sizeof name, "Unit%03d", unitNumber);
    return Template{name, [n = std::string(name)](Engine& e) {
                        GameObject* o = e.CreateObject(n);
                        o->AddComponent<Stat>();
                        o->AddComponent<Rigidbody2D>();
                        o->AddComponent<CircleCollider2D>()->radius = 0.4f;
                        e.CreateObject("Rig", o)->AddComponent<Animator>();
                        o->AddComponent<Unit>();
                        return o;
                    }};
}

// The finger driver is declared after the engine, so the engine already exists when its reference
// is taken.
PlayField::PlayField(FieldSetup setup)
    : log_(std::make_unique<LogLines>()),
      engine_(std::make_unique<Engine>(EngineConfig{setup.seed, ""})),
      fingers_(*engine_) {
    Engine& e = *engine_;
    Screen::SetSize(kWidth, kHeight);

    GameObject* dataObject = e.CreateObject("DataController");
    data_ = dataObject->AddComponent<DataController>();
    data_->stage = 0;
    data_->StageInfo = {StageEnemyTable{{1, 0}}};
    // Rows beyond kFormationSlots are ignored, and slots without a row keep what the data
    // controller gave them.
    for (size_t i = 0; i < setup.formation.size() && i < size_t(kFormationSlots); ++i)
        data_->selectedUnit[i] = setup.formation[i];
    for (auto [unit, cost] : setup.costs) {
        UnitStatRow row{};
        row[0] = cost;
        row[1] = 4;
        row[2] = 100;
        row[4] = 10;
        row[6] = 1;
        row[8] = 1;
        data_->UnitStat[std::to_string(unit)] = row;
    }
    // The two lists get one entry per kind in ascending order, while the dictionary is keyed by
    // the number as text, from "1".
    for (int n = 1; n <= setup.unitKinds; ++n) {
        data_->UnitList.push_back(UnitTemplate(n));
        data_->UnitPortrait.push_back(nullptr);
        data_->HeroDictionary[std::to_string(n)] = HeroRecord{0, 1, 0};
    }

    GameObject* cameraObject = e.CreateObject("Main Camera");
    camera_ = cameraObject->AddComponent<Camera>();
    camera_->orthographicSize = setup.cameraSize;
    cameraController_ = cameraObject->AddComponent<CameraController>();

    GameObject* controllerObject = e.CreateObject("InGameController");
    game_ = controllerObject->AddComponent<InGameController>();
    GameObject* player = e.CreateObject("Player");
    auto* baseStat = player->AddComponent<Stat>();
    baseStat->hp = 1e6f;
    game_->player = player;
    e.CreateObject("Player Team");

    GameObject* canvasObject = CreateCanvas(e, "Canvas");
    canvas_ = canvasObject->GetComponent<Canvas>();
    canvas_->screenSize = {float(kWidth), float(kHeight)};
    e.CreateObject("EventSystem")->AddComponent<EventSystem>();
}

PlayField::~PlayField() {
    // The engine goes first, so lines logged while its objects are destroyed still reach a living
    // capture.
    engine_.reset();
    log_.reset();
}

void PlayField::Frames(int count) {
    fingers_.Frames(count);
}

// A null parent puts the label directly under the canvas. The label belongs to the engine, so the
// pointer is good only while that object lives.
Text* PlayField::MakeLabel(const std::string& name, GameObject* parent) {
    GameObject* o = CreateUIObject(*engine_, name, parent ? parent : canvasObject());
    return o->AddComponent<Text>();
}

}  // namespace pk::game::testing
