#pragma once
// Items in the order they joined, each knowing its place (its listSlot_, an int; T declares
// `template <class> friend class HoledList;`), so that one leaves in constant time: its place
// becomes a hole (null). The holes are squeezed out, order kept, once they are over half the
// list, or when asked. Iterating items() meets the holes.
#include <cstddef>
#include <vector>

namespace pk {

template <class T>
class HoledList {
  public:
    void Add(T* item) {
        item->listSlot_ = int(items_.size());
        items_.push_back(item);
    }
    void AddFirst(T* item) {
        Squeeze();
        items_.insert(items_.begin(), item);
        Renumber();
    }
    // Nothing happens for an item not in this list.
    void Remove(T* item) {
        int slot = item->listSlot_;
        if (slot < 0 || size_t(slot) >= items_.size() || items_[size_t(slot)] != item) return;
        items_[size_t(slot)] = nullptr;
        item->listSlot_ = -1;
        if (++holes_ >= kSlack + items_.size() / 2) Squeeze();
    }
    void Squeeze() {
        if (holes_ == 0) return;
        std::erase(items_, nullptr);
        Renumber();
        holes_ = 0;
    }
    bool holed() const { return holes_ > 0; }
    const std::vector<T*>& items() const { return items_; }

  private:
    // Few holes are left alone: each squeeze walks the whole list.
    static constexpr size_t kSlack = 16;

    void Renumber() {
        for (size_t i = 0; i < items_.size(); ++i)
            items_[i]->listSlot_ = int(i);
    }

    std::vector<T*> items_;
    size_t holes_ = 0;
};

}  // namespace pk
