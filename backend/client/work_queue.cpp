#include "backend/client/work_queue.h"

namespace pk::backend {

struct WorkQueue::OnMainThread {
    MainThreadQueue& frames;
    std::chrono::microseconds budget;
    std::function<void()> init;
    std::deque<Job> jobs;
    bool scheduled = false;  // a frame's share is posted to `frames`
    bool initialised = false;
};

WorkQueue::WorkQueue(int threads, std::function<void()> init) : init_(std::move(init)) {
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] { Loop(); });
}

WorkQueue::WorkQueue(MainThreadQueue& frames, std::chrono::microseconds budget,
                     std::function<void()> init)
    : main_(std::make_shared<OnMainThread>(OnMainThread{frames, budget, std::move(init), {}})) {}

WorkQueue::~WorkQueue() {
    std::deque<Job> left;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        left.swap(jobs_);
        if (main_) left.swap(main_->jobs);
    }
    wake_.notify_all();
    for (auto& t : threads_)
        t.join();
    for (auto& job : left)
        job(true);
}

void WorkQueue::Post(Job job) {
    if (main_) {
        // Main thread only, so nothing here is shared with another thread.
        if (stopping_) {
            job(true);
            return;
        }
        main_->jobs.push_back(std::move(job));
        if (!main_->scheduled) {
            main_->scheduled = true;
            main_->frames.Post([state = std::weak_ptr<OnMainThread>(main_)] {
                if (auto s = state.lock()) RunFrame(s);
            });
        }
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            jobs_.push_back(std::move(job));
            job = nullptr;
        }
    }
    if (job) {
        job(true);
        return;
    }
    wake_.notify_one();
}

void WorkQueue::RunFrame(const std::shared_ptr<OnMainThread>& state) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point end = Clock::now() + state->budget;
    if (!state->initialised) {
        state->initialised = true;
        if (state->init) state->init();
    }
    do {
        if (state->jobs.empty()) break;
        Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
        job(false);  // may post more jobs, or destroy the queue (then `state` alone is left)
    } while (Clock::now() < end);
    if (state->jobs.empty()) {
        state->scheduled = false;
        return;
    }
    // Posted while the queue drains: it runs at the next frame's drain, not in this one.
    state->frames.Post([weak = std::weak_ptr<OnMainThread>(state)] {
        if (auto s = weak.lock()) RunFrame(s);
    });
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
