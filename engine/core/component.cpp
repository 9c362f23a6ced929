/*
 * Forwards a component's timed calls to the engine and turns changes of its enabled flag into
 * hooks. While its object is unborn or inactive the flag is only stored, and the engine reads it
 * when the object wakes.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"

namespace pk {

Engine& Component::engine() const {
    return gameObject_->engine();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    GameObject* go = gameObject_;
    if (!go->born_ || go->dead_ || destroyPending_ || !go->activeInHierarchy()) return;
    if (enabled) {
        // Reached when a sibling's Awake enables this component before the engine's own pass gets
        // to it; setting the flag first keeps that pass from calling Awake again.
        if (!awoken_) {
            awoken_ = true;
            Awake();
        }
        engine().CallEnable(this);
    } else {
        engine().CallDisable(this);
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_->born_ && gameObject_->activeInHierarchy();
}

void Component::Invoke(const std::string& name, float delay, std::function<void()> call) {
    // The rate of -1 marks a call that runs once.
    engine().Invoke(this, name, delay, -1, std::move(call));
}

void Component::InvokeRepeating(const std::string& name, float delay, float rate,
                                std::function<void()> call) {
    engine().Invoke(this, name, delay, rate, std::move(call));
}

void Component::CancelInvoke(const std::string& name) {
    engine().CancelInvoke(this, &name);
}

void Component::CancelInvoke() {
    engine().CancelInvoke(this, nullptr);
}

bool Component::IsInvoking(const std::string& name) const {
    return engine().IsInvoking(this, name);
}

}  // namespace pk
