#include "game/battle/unit_list.h"

#include <cassert>

namespace pk::game {

void UnitList::push_back(GameObject* object) {
    if (object) object->WatchMoves();
    Place& place = places_[object];
    // An entry whose object is gone may have left its place to a new object at its address.
    if (place.count > 0 && slots_[place.slot].object.get() != object) place = {};
    if (place.count++ == 0) place.slot = slots_.size();
    slots_.push_back({object, false});
    ++live_;
    ++version_;
}

bool UnitList::erase(const GameObject* object) {
    auto it = places_.find(object);
    if (it == places_.end() || it->second.count == 0 || !object ||
        slots_[it->second.slot].object.get() != object)
        return false;
    Place& place = it->second;
    slots_[place.slot] = {nullptr, true};
    ++holes_;
    --live_;
    ++version_;
    if (--place.count == 0) {
        places_.erase(it);
    } else {
        // Rare: the same object twice. Its next entry is further on.
        size_t i = place.slot + 1;
        while (slots_[i].hole || slots_[i].object.get() != object)
            ++i;
        place.slot = i;
    }
    if (holes_ > live_ + 16) Squeeze();
    return true;
}

void UnitList::clear() {
    slots_.clear();
    places_.clear();
    live_ = holes_ = 0;
    ++version_;
}

const Ref<GameObject>& UnitList::operator[](size_t i) {
    assert(i < live_ && "UnitList index out of range");
    if (holes_ > 0) Squeeze();
    return slots_[i].object;
}

const Ref<GameObject>& UnitList::back() const {
    assert(live_ > 0 && "back() of an empty UnitList");
    size_t i = slots_.size();
    while (slots_[--i].hole) {
    }
    return slots_[i].object;
}

void UnitList::Squeeze() {
    std::vector<Slot> kept;
    kept.reserve(live_);
    for (Slot& s : slots_)
        if (!s.hole) kept.push_back(std::move(s));
    slots_ = std::move(kept);
    holes_ = 0;
    places_.clear();
    for (size_t i = 0; i < slots_.size(); ++i) {
        Place& place = places_[slots_[i].object.get()];
        if (place.count++ == 0) place.slot = i;
    }
    ++version_;
}

}  // namespace pk::game
