/*
 * Hands tasks to the draining thread through one mutex-guarded deque.
 */
#include "engine/core/main_thread_queue.h"

namespace pk {

void MainThreadQueue::Post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

int MainThreadQueue::Drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping the deque out lets tasks run unlocked, so a task may call Post without
        // deadlock.
        batch.swap(tasks_);
    }
    for (auto& task : batch)
        task();
    return static_cast<int>(batch.size());
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return tasks_.empty();
}

}  // namespace pk
