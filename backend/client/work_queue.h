#pragma once
// A few worker threads running jobs in order of arrival. The destructor lets running jobs end
// and hands each job not yet started to `cancel` instead.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pk::backend {

class WorkQueue {
  public:
    using Job = std::function<void(bool cancelled)>;
    // `init` runs once on each worker before its first job (a worker's own connection).
    explicit WorkQueue(int threads, std::function<void()> init = {});
    ~WorkQueue();
    void Post(Job job);

  private:
    void Loop();

    std::function<void()> init_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace pk::backend
