/*
 * Animates floats through getter and setter callbacks. To stores a tween in entries_ and returns a
 * weak handle; Step waits out the delay, reads the start value, then writes eased values until the
 * target is reached. Ended tweens are only marked as finished, and the erase closing Step drops
 * them.
 */
#include "engine/core/tween.h"

#include <algorithm>

#include "engine/core/math.h"

namespace pk {

float Evaluate(Ease ease, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // The two halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            // Goes past 1 before settling: t = 0.5 gives about 1.09, and t = 1 gives exactly 1.
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

void Tween::Kill(bool complete) {
    if (finished_) return;
    // Marked before the callbacks run, so a Kill made from inside them returns at once.
    finished_ = true;
    if (complete) {
        set_(to_);
        if (onComplete_) onComplete_();
    }
}

TweenHandle Tweens::To(const Object* owner, std::function<float()> get,
                       std::function<void(float)> set, float target, float duration) {
    auto t = std::make_shared<Tween>();
    // Without an owner the flag stays null and Step skips the lifetime check.
    t->ownerAlive_ = owner ? owner->AliveFlag() : nullptr;
    t->get_ = std::move(get);
    t->set_ = std::move(set);
    t->to_ = target;
    t->duration_ = duration;
    TweenHandle handle(t);
    entries_.push_back({owner, std::move(t)});
    return handle;
}

void Tweens::KillAll(const Object* owner, bool complete) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].owner == owner) entries_[i].tween->Kill(complete);
}

void Tweens::Step(float dt) {
    // Index loop: completion callbacks may start new tweens.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Tween& t = *entries_[i].tween;
        if (t.finished_) continue;
        if (t.ownerAlive_ && !*t.ownerAlive_) {
            t.finished_ = true;
            continue;
        }
        t.elapsed_ += dt;
        if (!t.started_) {
            if (t.elapsed_ < t.delay_) continue;
            t.started_ = true;
            // Time beyond the delay counts towards the duration: a delay of 0.5 with 0.6 elapsed
            // starts 0.1 seconds in.
            t.elapsed_ -= t.delay_;
            t.from_ = t.get_();
        }
        // A zero duration jumps straight to the target instead of dividing by zero.
        float k = t.duration_ > 0 ? t.elapsed_ / t.duration_ : 1;
        if (k >= 1) {
            t.finished_ = true;
            t.set_(t.to_);
            if (t.onComplete_) t.onComplete_();
        } else {
            // Unclamped, or the OutBack overshoot would be cut off at the target.
            t.set_(LerpUnclamped(t.from_, t.to_, Evaluate(t.ease_, k)));
        }
    }
    std::erase_if(entries_, [](const Entry& e) { return e.tween->finished_; });
}

int Tweens::activeCount() const {
    return int(std::count_if(entries_.begin(), entries_.end(),
                             [](const Entry& e) { return !e.tween->finished_; }));
}

}  // namespace pk
