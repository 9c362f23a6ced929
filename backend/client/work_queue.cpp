/*
 * Posters, workers and the destructor share one deque and a stop flag under one mutex; a job runs
 * outside that lock, with false on a worker or true when cancelled.
 */
#include "backend/client/work_queue.h"

namespace pk::backend {

WorkQueue::WorkQueue(int threads, std::function<void()> init) : init_(std::move(init)) {
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] { Loop(); });
}

WorkQueue::~WorkQueue() {
    std::deque<Job> left;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        left.swap(jobs_);
    }
    wake_.notify_all();
    for (auto& t : threads_)
        t.join();
    // Runs unlocked on the destroying thread, so a cancelled job that posts again gets its new job
    // cancelled inline.
    for (auto& job : left)
        job(true);
}

void WorkQueue::Post(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            jobs_.push_back(std::move(job));
            // A moved-from std::function is unspecified; null marks the job as queued.
            job = nullptr;
        }
    }
    if (job) {
        job(true);
        return;
    }
    wake_.notify_one();
}

void WorkQueue::Loop() {
    if (init_) init_();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(false);
    }
}

}  // namespace pk::backend
