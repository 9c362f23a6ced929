#include "backend/server/request_metrics.h"

#include <cstdio>

#include "backend/api/operations.h"

namespace pk::backend {
namespace {

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

bool IsName(std::string_view s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

// The map's entry for key, made when missing; the caller holds the map's mutex.
template <class Map, class Key>
auto& Slot(Map& map, const Key& key) {
    auto it = map.find(key);
    if (it == map.end()) {
        using Value = typename Map::mapped_type::element_type;
        it = map.emplace(typename Map::key_type(key), std::make_unique<Value>()).first;
    }
    return *it->second;
}

}  // namespace

std::string RequestMetrics::OperationLabel(std::string_view path) {
    if (path.substr(0, 4) == "/v1/" && IsName(path.substr(4))) return std::string(path.substr(4));
    if (path.substr(0, 7) == "/admin/" && IsName(path.substr(7))) {
        return "admin/" + std::string(path.substr(7));
    }
    if (path == op::kHealth) return "health";
    if (path == "/metrics") return "metrics";
    return "other";
}

void RequestMetrics::Count(std::string_view operation, int status, double seconds) {
    std::atomic<uint64_t>* requests;
    Latency* latency;
    {
        std::lock_guard lock(mutex_);
        Operation& o = Slot(operations_, operation);
        requests = &Slot(o.byStatus, status);
        latency = &o.latency;
    }
    requests->fetch_add(1, std::memory_order_relaxed);
    Latency& l = *latency;
    for (size_t i = 0; i < kBuckets.size(); ++i) {
        if (seconds <= kBuckets[i]) l.buckets[i].fetch_add(1, std::memory_order_relaxed);
    }
    l.count.fetch_add(1, std::memory_order_relaxed);
    l.microseconds.fetch_add(static_cast<uint64_t>(seconds * 1e6), std::memory_order_relaxed);
}

void RequestMetrics::Refused(std::string_view reason) {
    std::lock_guard lock(mutex_);
    Slot(refused_, reason).fetch_add(1, std::memory_order_relaxed);
}

void RequestMetrics::Write(std::string& out) const {
    std::lock_guard lock(mutex_);
    out += "# HELP pixelkeep_requests_total Requests answered, by operation and HTTP status.\n";
    out += "# TYPE pixelkeep_requests_total counter\n";
    for (auto& [operation, o] : operations_) {
        for (auto& [status, n] : o->byStatus) {
            out += "pixelkeep_requests_total{operation=\"" + operation + "\",status=\"" +
                   std::to_string(status) + "\"} " + std::to_string(n->load()) + "\n";
        }
    }
    out += "# HELP pixelkeep_request_seconds Time from a request's arrival to its answer.\n";
    out += "# TYPE pixelkeep_request_seconds histogram\n";
    for (auto& [operation, o] : operations_) {
        const Latency* l = &o->latency;
        std::string label = "operation=\"" + operation + "\"";
        for (size_t i = 0; i < kBuckets.size(); ++i) {
            out += "pixelkeep_request_seconds_bucket{" + label + ",le=\"" + Number(kBuckets[i]) +
                   "\"} " + std::to_string(l->buckets[i].load()) + "\n";
        }
        out += "pixelkeep_request_seconds_bucket{" + label + ",le=\"+Inf\"} " +
               std::to_string(l->count.load()) + "\n";
        out += "pixelkeep_request_seconds_sum{" + label + "} " +
               Number(static_cast<double>(l->microseconds.load()) / 1e6) + "\n";
        out += "pixelkeep_request_seconds_count{" + label + "} " + std::to_string(l->count.load()) +
               "\n";
    }
    out +=
        "# HELP pixelkeep_refused_total Connections and requests refused for a limit, by "
        "limit.\n";
    out += "# TYPE pixelkeep_refused_total counter\n";
    for (auto& [reason, n] : refused_) {
        out +=
            "pixelkeep_refused_total{limit=\"" + reason + "\"} " + std::to_string(n->load()) + "\n";
    }
}

void WriteMetric(std::string& out, const char* name, const char* type, const char* help,
                 double value) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" +
           name + " " + Number(value) + "\n";
}

}  // namespace pk::backend
