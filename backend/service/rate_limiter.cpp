#include "backend/service/rate_limiter.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace pk::backend {

RateLimiter::RateLimiter(int64_t perMinute, size_t maxAddresses)
    : perMinute_(perMinute), maxAddresses_(std::max<size_t>(maxAddresses, 2)) {}

RateLimiter::Bucket& RateLimiter::Refilled(std::string_view address, int64_t nowMs) {
    auto [it, added] = buckets_.try_emplace(std::string(address));
    Bucket& b = it->second;
    if (added) {
        b.tokens = static_cast<double>(perMinute_);
    } else {
        // At 30 per minute, 4000 ms give 4000 * 30 / 60000 = 2 tokens. A time earlier than the
        // last one adds nothing.
        double refill = static_cast<double>(nowMs - b.updatedMs) * perMinute_ / 60000.0;
        b.tokens = std::min(static_cast<double>(perMinute_), b.tokens + std::max(refill, 0.0));
    }
    b.updatedMs = nowMs;
    return b;
}

bool RateLimiter::Allow(std::string_view address, int64_t nowMs) {
    if (perMinute_ <= 0 || address.empty()) return true;
    std::lock_guard lock(mutex_);
    // Must come before Refilled: erasing afterwards could remove the bucket that b refers to.
    if (buckets_.size() >= maxAddresses_) Trim(nowMs);
    Bucket& b = Refilled(address, nowMs);
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

int64_t RateLimiter::TakeWithDelay(std::string_view address, int64_t nowMs, int64_t maxDelayMs) {
    if (perMinute_ <= 0 || address.empty()) return 0;
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= maxAddresses_) Trim(nowMs);
    Bucket& b = Refilled(address, nowMs);
    double msPerToken = 60000.0 / static_cast<double>(perMinute_);
    b.tokens = std::max(b.tokens - 1, -static_cast<double>(maxDelayMs) / msPerToken);
    return b.tokens >= 0 ? 0 : static_cast<int64_t>(-b.tokens * msPerToken);
}

void RateLimiter::Trim(int64_t nowMs) {
    // A bucket that would be full again now holds nothing worth keeping.
    std::erase_if(buckets_, [&](const auto& entry) {
        const Bucket& b = entry.second;
        return b.tokens + static_cast<double>(nowMs - b.updatedMs) * perMinute_ / 60000.0 >=
               static_cast<double>(perMinute_);
    });
    if (buckets_.size() < maxAddresses_) return;
    std::vector<int64_t> times;
    times.reserve(buckets_.size());
    for (const auto& entry : buckets_)
        times.push_back(entry.second.updatedMs);
    auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    int64_t cut = *middle;
    // Entries as old as the cut go too, so at least half are removed even when many times are
    // equal.
    std::erase_if(buckets_, [&](const auto& entry) { return entry.second.updatedMs <= cut; });
}

// Reads the steady clock, so the values serve only for differences and do not jump when the system
// time is set.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace pk::backend
