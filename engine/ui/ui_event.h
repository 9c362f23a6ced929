#pragma once
// A list of callbacks, as a button's onClick or a slider's onValueChanged. Listeners may add
// or remove listeners while it is invoked; the change applies from the next Invoke.
#include <functional>
#include <utility>
#include <vector>

namespace pk {

template <class... Args>
class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener listener) {
        listeners_.push_back({nextId_, std::move(listener)});
        return nextId_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return int(listeners_.size()); }

    void Invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& e : copy)
            e.call(args...);
    }

  private:
    struct Entry {
        int id;
        Listener call;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

}  // namespace pk
