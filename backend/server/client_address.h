#pragma once
// Who a request comes from when a load balancer stands in front: the balancer tells it with a
// PROXY protocol line at the start of each connection, or in X-Forwarded-For, and only a
// balancer the operator named (--trusted-proxy) is believed. From anyone else both are ignored,
// so no client can pose as many addresses to slip past the per-address limits.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pk::backend {

class TrustedProxies {
  public:
    // Exact IPv4 or IPv6 addresses; throws std::invalid_argument naming one that is not.
    explicit TrustedProxies(const std::vector<std::string>& addresses);
    bool Trusted(const std::string& address) const { return addresses_.count(address) > 0; }
    bool empty() const { return addresses_.empty(); }

  private:
    std::set<std::string> addresses_;
};

// "PROXY TCP4 203.0.113.7 10.0.0.5 51234 8470" (the line without its CRLF): the client's
// address; empty for "PROXY UNKNOWN" (the balancer's own check), nullopt when malformed.
std::optional<std::string> ProxyLineSource(std::string_view line);

// The last address of an X-Forwarded-For header (the one the trusted balancer saw connect),
// nullopt when it is not an IP address.
std::optional<std::string> LastForwardedFor(std::string_view header);

// An IP address in its one written form ("::ffff:10.0.0.1" stays as it is), nullopt if none.
std::optional<std::string> CanonicalAddress(std::string_view text);

}  // namespace pk::backend
