#pragma once
// Counters of the HTTP front for GET /metrics, in the Prometheus text format: requests by
// operation and status, their latency as histograms, and refusals by reason. Operations are a
// fixed set of labels (the operation's name, "health", "metrics", "web" for page files, "other"
// for anything else), so no client can grow the output. Thread-safe: counting a request takes
// the mutex once, to find its counters (made the first time a label is seen), and adds outside it.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace pk::backend {

class RequestMetrics {
  public:
    // Upper bounds of the latency buckets, in seconds.
    static constexpr std::array<double, 12> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                        0.1,   0.25,   0.5,   1,    2.5,   10};

    // operation: OperationLabel of the path, or "web" for a page file; seconds: from the
    // request's complete arrival to its answer made.
    void Count(std::string_view operation, int status, double seconds);
    void Refused(std::string_view reason);
    // Appends the text of every counter.
    void Write(std::string& out) const;

    // The label a path is counted under.
    static std::string OperationLabel(std::string_view path);

  private:
    struct Latency {
        std::array<std::atomic<uint64_t>, kBuckets.size()> buckets{};
        std::atomic<uint64_t> count{0};
        std::atomic<uint64_t> microseconds{0};
    };
    // One operation's counters: requests by status, and their latency.
    struct Operation {
        std::map<int, std::unique_ptr<std::atomic<uint64_t>>> byStatus;
        Latency latency;
    };
    mutable std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Operation>, std::less<>> operations_;
    std::map<std::string, std::unique_ptr<std::atomic<uint64_t>>, std::less<>> refused_;
};

// One gauge or counter line with its HELP and TYPE, for the writers of the metrics text.
void WriteMetric(std::string& out, const char* name, const char* type, const char* help,
                 double value);

}  // namespace pk::backend
