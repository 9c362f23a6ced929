#pragma once
// One side's living units in the order they joined the battle. Adding one, and removing any
// one, takes constant time whatever the size: a removal leaves a hole, and the holes are
// squeezed out once there are as many as entries. Every change counts up version(), so what
// is worked out from the list (the nearest-foe grid) can tell when to work it out again.
// Units added are watched for moves (GameObject::WatchMoves) for the same reason.
// Thread: main only.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace pk::game {

class UnitList {
  public:
    // An entry, or a hole a removal left.
    struct Slot {
        Ref<GameObject> object;
        bool hole = false;
    };

    // Iterates the entries in order, holes left out.
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Ref<GameObject>;
        using difference_type = std::ptrdiff_t;
        using pointer = const Ref<GameObject>*;
        using reference = const Ref<GameObject>&;

        reference operator*() const { return (*slots_)[i_].object; }
        pointer operator->() const { return &(*slots_)[i_].object; }
        Iterator& operator++() {
            ++i_;
            Skip();
            return *this;
        }
        bool operator==(const Iterator& o) const { return i_ == o.i_; }

      private:
        friend class UnitList;
        Iterator(const std::vector<Slot>* slots, size_t i);
        void Skip();
        const std::vector<Slot>* slots_;
        size_t i_;
    };

    void push_back(GameObject* object);
    void push_back(const Ref<GameObject>& object) { push_back(object.get()); }
    // Removes the first entry of this object; false when it holds none.
    bool erase(const GameObject* object);
    void clear();

    size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }
    Iterator begin() const { return Iterator(&slots_, 0); }
    Iterator end() const { return Iterator(&slots_, slots_.size()); }
    // The i-th entry in order (squeezes the holes out first).
    const Ref<GameObject>& operator[](size_t i);
    const Ref<GameObject>& back() const;

    uint64_t version() const { return version_; }
    // The entries with their holes, in order: a slot keeps its index until the next change of
    // version().
    const std::vector<Slot>& slots() const { return slots_; }

  private:
    void Squeeze();

    std::vector<Slot> slots_;
    // Where each object's first entry is, and how many entries it has.
    struct Place {
        size_t slot = 0;
        int count = 0;
    };
    std::unordered_map<const GameObject*, Place> places_;
    size_t live_ = 0;
    size_t holes_ = 0;
    uint64_t version_ = 0;
};

inline UnitList::Iterator::Iterator(const std::vector<Slot>* slots, size_t i)
    : slots_(slots), i_(i) {
    Skip();
}

inline void UnitList::Iterator::Skip() {
    while (i_ < slots_->size() && (*slots_)[i_].hole)
        ++i_;
}

}  // namespace pk::game
