#pragma once
// Jobs run in order of arrival, on a few worker threads or, in a build without threads (the
// browser), on the main thread from the frame loop. The destructor lets running jobs end and
// hands each job not yet started to `cancel` instead.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/main_thread_queue.h"

namespace pk::backend {

class WorkQueue {
  public:
    using Job = std::function<void(bool cancelled)>;
    // `init` runs once on each worker before its first job (a worker's own connection).
    explicit WorkQueue(int threads, std::function<void()> init = {});
    // No thread: each drain of `frames` (once a frame) runs jobs, `init` before the first, until
    // `budget` is spent, and leaves the rest to the next frame. A job always runs whole, and at
    // least one runs in a frame, so a long job makes a long frame but never stops the queue.
    WorkQueue(MainThreadQueue& frames, std::chrono::microseconds budget,
              std::function<void()> init = {});
    ~WorkQueue();
    void Post(Job job);

  private:
    void Loop();
    // On the main thread: one frame's share of the jobs.
    struct OnMainThread;
    static void RunFrame(const std::shared_ptr<OnMainThread>& state);

    std::function<void()> init_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    std::shared_ptr<OnMainThread> main_;  // set when there are no threads
};

}  // namespace pk::backend
