#include "engine/core/input.h"

#include <algorithm>

namespace pk {

void Input::PressFinger(int fingerId, Vec2 pixel) {
    queued_.push_back({EventKind::Press, fingerId, pixel});
}
void Input::MoveFinger(int fingerId, Vec2 pixel) {
    queued_.push_back({EventKind::Move, fingerId, pixel});
}
void Input::ReleaseFinger(int fingerId) {
    queued_.push_back({EventKind::Release, fingerId});
}
void Input::PressKey(int key) {
    queued_.push_back({EventKind::KeyDown, key});
}
void Input::ReleaseKey(int key) {
    queued_.push_back({EventKind::KeyUp, key});
}
void Input::Wheel(Vec2 pixel, float amount) {
    queued_.push_back({EventKind::Wheel, 0, pixel, amount});
}
void Input::TypeText(const std::string& utf8) {
    queued_.push_back({EventKind::Text, 0, {}, 0, utf8});
}
void Input::SetComposition(const std::string& utf8) {
    queued_.push_back({EventKind::Compose, 0, {}, 0, utf8});
}

void Input::EditText(const std::string& utf8, int caret) {
    queued_.push_back({EventKind::Edit, caret, {}, 0, utf8});
}
void Input::EndTextEditing() {
    queued_.push_back({EventKind::EndEditing});
}

const Touch* Input::FindTouch(int fingerId) const {
    for (const Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

bool Input::GetKeyDown(int key) const {
    return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}

bool Input::GetKey(int key) const {
    return std::find(keysHeld_.begin(), keysHeld_.end(), key) != keysHeld_.end();
}

bool Input::anyInputThisFrame() const {
    return !touches_.empty() || !keysDown_.empty() || wheel_ != 0 || !typed_.empty() || edited_ ||
           editingEnded_;
}

void Input::BeginFrame() {
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    keysDown_.clear();
    wheel_ = 0;
    typed_.clear();
    edited_.reset();
    editingEnded_ = false;

    for (const Event& e : queued_) {
        auto it = std::find_if(touches_.begin(), touches_.end(),
                               [&](const Touch& t) { return t.fingerId == e.id; });
        switch (e.kind) {
            case EventKind::Press:
                if (it == touches_.end()) {
                    touches_.push_back({e.id, e.pos, {}, e.pos, TouchPhase::Began});
                } else if (it->phase == TouchPhase::Ended) {
                    *it = {e.id, e.pos, {}, e.pos, TouchPhase::Began};
                }
                break;
            case EventKind::Move:
                if (it != touches_.end() && it->phase != TouchPhase::Ended) {
                    it->deltaPosition += e.pos - it->position;
                    it->position = e.pos;
                    if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
                }
                break;
            case EventKind::Release:
                if (it != touches_.end()) it->phase = TouchPhase::Ended;
                break;
            case EventKind::KeyDown:
                if (!GetKey(e.id)) {
                    keysDown_.push_back(e.id);
                    keysHeld_.push_back(e.id);
                }
                break;
            case EventKind::KeyUp:
                std::erase(keysHeld_, e.id);
                break;
            case EventKind::Wheel:
                wheel_ += e.amount;
                wheelPos_ = e.pos;
                break;
            case EventKind::Text:
                typed_ += e.text;
                composition_.clear();
                break;
            case EventKind::Compose:
                composition_ = e.text;
                break;
            case EventKind::Edit:
                edited_ = EditedText{e.text, e.id};
                typed_.clear();
                break;
            case EventKind::EndEditing:
                editingEnded_ = true;
                composition_.clear();
                break;
        }
    }
    queued_.clear();
}

}  // namespace pk
