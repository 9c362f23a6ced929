#pragma once
// Limits how often one client address may do something (log in, create accounts, try operator
// keys): a bucket per address holds up to a minute's allowance and refills steadily, so a
// burst up to the allowance passes and a steady stream above it is refused. Thread-safe. The
// table of addresses is bounded: past its size, addresses whose bucket is full again are
// forgotten, and if every one is still draining, the oldest half is.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pk::backend {

class RateLimiter {
  public:
    // perMinute 0: no limit.
    explicit RateLimiter(int64_t perMinute, size_t maxAddresses = 100000);

    // Takes one from the address's bucket; false when it is empty. An empty address (the
    // embedded backend, which has no network clients) is never limited.
    bool Allow(std::string_view address, int64_t nowMs);
    // Takes one from the bucket even when it is empty, and answers how long the caller should
    // wait to have been within the allowance: 0 within it, then one refill's time more for each
    // take past it, up to maxDelayMs (takes past that are not counted).
    int64_t TakeWithDelay(std::string_view address, int64_t nowMs, int64_t maxDelayMs);

  private:
    struct Bucket {
        double tokens = 0;
        int64_t updatedMs = 0;
    };
    Bucket& Refilled(std::string_view address, int64_t nowMs);
    void Trim(int64_t nowMs);

    int64_t perMinute_;
    size_t maxAddresses_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

// Milliseconds of the wall clock, for the limiters.
int64_t NowMs();

}  // namespace pk::backend
