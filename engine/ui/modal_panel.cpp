#include "engine/ui/modal_panel.h"

#include <algorithm>
#include <vector>

#include "engine/core/handle.h"
#include "engine/ui/event_system.h"

namespace pk {

namespace {

std::vector<Ref<ModalPanel>>& Shown() {
    static std::vector<Ref<ModalPanel>> shown;
    return shown;
}

}  // namespace

bool ModalPanel::AnyShown(const Engine& engine) {
    return std::any_of(Shown().begin(), Shown().end(), [&engine](const Ref<ModalPanel>& r) {
        const ModalPanel* m = r.get();
        return m && m->isActiveAndEnabled() && &m->engine() == &engine;
    });
}

void ModalPanel::OnEnable() {
    Shown().push_back(Ref<ModalPanel>(this));
    if (EventSystem* events = EventSystem::current()) events->CancelPointersOutside(gameObject());
}

void ModalPanel::OnDisable() {
    std::erase_if(Shown(), [this](const Ref<ModalPanel>& r) { return !r || r.get() == this; });
}

}  // namespace pk
