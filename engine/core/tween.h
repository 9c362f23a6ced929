#pragma once
// Tweens move a float property (a canvas group's alpha, a source's volume, a slider's value)
// to a target over a duration, after an optional delay. The start value is read when the
// delay has passed. A tween ends, without its completion callback, when its owner object is
// destroyed. Runs on unscaled time after the frame's Updates and timed calls, so interface
// animations keep their pace while a battle is paused or fast-forwarded.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/handle.h"

namespace pk {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack };
float Evaluate(Ease ease, float t);

class Tween {
  public:
    Tween& SetDelay(float seconds) {
        delay_ = seconds;
        return *this;
    }
    Tween& SetEase(Ease ease) {
        ease_ = ease;
        return *this;
    }
    Tween& OnComplete(std::function<void()> callback) {
        onComplete_ = std::move(callback);
        return *this;
    }
    // Stops now; with complete the property jumps to the target and the callback runs.
    void Kill(bool complete = false);
    bool active() const { return !finished_; }

  private:
    friend class Tweens;
    std::shared_ptr<const bool> ownerAlive_;
    std::function<float()> get_;
    std::function<void(float)> set_;
    std::function<void()> onComplete_;
    float from_ = 0, to_ = 0, duration_ = 0, delay_ = 0, elapsed_ = 0;
    Ease ease_ = Ease::Linear;
    bool started_ = false, finished_ = false;
};

// What Tweens::To returns: the tween while it runs. Once it has ended (completed, killed or
// its owner gone) its storage is freed and every call here does nothing, so a handle kept
// across frames is always safe.
class TweenHandle {
  public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<Tween> tween) : tween_(std::move(tween)) {}
    TweenHandle& SetDelay(float seconds) {
        if (auto t = tween_.lock()) t->SetDelay(seconds);
        return *this;
    }
    TweenHandle& SetEase(Ease ease) {
        if (auto t = tween_.lock()) t->SetEase(ease);
        return *this;
    }
    TweenHandle& OnComplete(std::function<void()> callback) {
        if (auto t = tween_.lock()) t->OnComplete(std::move(callback));
        return *this;
    }
    void Kill(bool complete = false) {
        if (auto t = tween_.lock()) t->Kill(complete);
    }
    bool active() const {
        auto t = tween_.lock();
        return t && t->active();
    }

  private:
    std::weak_ptr<Tween> tween_;
};

class Tweens {
  public:
    // owner: the object whose destruction ends the tween (a game object or component).
    TweenHandle To(const Object* owner, std::function<float()> get, std::function<void(float)> set,
                   float target, float duration);
    // Kills every tween of this owner.
    void KillAll(const Object* owner, bool complete = false);
    void Step(float dt);
    int activeCount() const;

  private:
    struct Entry {
        const Object* owner;
        std::shared_ptr<Tween> tween;
    };
    std::vector<Entry> entries_;
};

}  // namespace pk
