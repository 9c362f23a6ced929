#include "backend/store/connection_pool.h"

namespace pk::backend {

// Zero becomes 1, since Acquire would otherwise wait forever.
ConnectionPool::ConnectionPool(Factory factory, size_t maxConnections)
    : factory_(std::move(factory)), max_(maxConnections == 0 ? 1 : maxConnections) {}

ConnectionPool::Lease ConnectionPool::Acquire() {
    std::unique_lock lock(mutex_);
    for (;;) {
        available_.wait(lock, [&] { return !idle_.empty() || open_ < max_; });
        if (idle_.empty()) break;
        auto conn = std::move(idle_.back());
        idle_.pop_back();
        if (conn->Alive()) return Lease(*this, std::move(conn));
        // Closed by the server while idle: replaced by a new one, nothing was sent on it.
        --open_;
    }
    // Counting before unlocking keeps simultaneous opens within max_, while a slow connect holds
    // up nobody else.
    ++open_;
    lock.unlock();
    try {
        return Lease(*this, factory_());
    } catch (...) {
        std::lock_guard relock(mutex_);
        --open_;
        available_.notify_one();
        throw;
    }
}

ConnectionPool::Use ConnectionPool::Usage() {
    std::lock_guard lock(mutex_);
    return Use{open_, open_ - idle_.size(), max_};
}

void ConnectionPool::Return(std::unique_ptr<SqlConnection> conn) {
    std::lock_guard lock(mutex_);
    if (conn->Broken()) {
        --open_;
    } else {
        idle_.push_back(std::move(conn));
    }
    available_.notify_one();
}

}  // namespace pk::backend
