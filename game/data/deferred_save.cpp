#include "game/data/deferred_save.h"

#include <algorithm>

namespace pk::game {

DeferredSave::DeferredSave(int& count, float& timer, Write write)
    : count_(count), timer_(timer), write_(std::move(write)) {}

void DeferredSave::Save() {
    if (onItsWay_) {
        again_ = true;
        return;
    }
    int carried = count_;
    onItsWay_ = true;
    // The answer comes through the backend's queue, never from inside write_.
    if (!write_([this, carried](bool ok) { Answered(carried, ok); })) onItsWay_ = false;
}

void DeferredSave::Answered(int carried, bool ok) {
    onItsWay_ = false;
    timer_ = 0;
    if (ok) {
        count_ = std::max(0, count_ - carried);
    } else if (count_ < 1) {
        // A direct save carries no count; if it fails, the change must still be written.
        count_ = 1;
    }
    if (again_) {
        again_ = false;
        Save();
    }
}

void DeferredSave::Frame(float seconds) {
    if (count_ <= 0) {
        timer_ = 0;
        return;
    }
    timer_ += seconds;
    // A save on its way is answered first; the timer stays run out until then.
    if (timer_ > kDelay && !onItsWay_) {
        Save();
        timer_ = 0;
    }
}

void DeferredSave::SendCounted() {
    if (count_ > 0 && !onItsWay_) Save();
}

}  // namespace pk::game
