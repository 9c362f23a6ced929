#pragma once
// Results from worker threads (backend calls, file writes) are posted here and run on the
// main thread when the main loop drains the queue, once per frame. Post is thread-safe;
// Drain must be called from the main thread only.
#include <deque>
#include <functional>
#include <mutex>

namespace pk {

class MainThreadQueue {
  public:
    void Post(std::function<void()> task);
    // Runs every task posted before this call; tasks posted while draining wait for the next
    // drain. Returns how many ran.
    int Drain();
    bool Empty() const;

  private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace pk
