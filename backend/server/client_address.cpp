#include "backend/server/client_address.h"

#include <boost/asio/ip/address.hpp>
#include <stdexcept>

namespace pk::backend {
namespace {

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::string> CanonicalAddress(std::string_view text) {
    boost::system::error_code ec;
    auto address = boost::asio::ip::make_address(std::string(text), ec);
    if (ec) return std::nullopt;
    return address.to_string();
}

TrustedProxies::TrustedProxies(const std::vector<std::string>& addresses) {
    for (const std::string& a : addresses) {
        auto canonical = CanonicalAddress(a);
        if (!canonical) {
            throw std::invalid_argument("--trusted-proxy " + a + ": not an IP address");
        }
        addresses_.insert(*canonical);
    }
}

std::optional<std::string> ProxyLineSource(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        size_t space = line.find(' ');
        words.push_back(line.substr(0, space));
        if (space == std::string_view::npos) break;
        line.remove_prefix(space + 1);
    }
    if (words.size() >= 2 && words[0] == "PROXY" && words[1] == "UNKNOWN") return "";
    if (words.size() != 6 || words[0] != "PROXY" || (words[1] != "TCP4" && words[1] != "TCP6")) {
        return std::nullopt;
    }
    auto source = CanonicalAddress(words[2]);
    if (!source || !CanonicalAddress(words[3])) return std::nullopt;
    return source;
}

std::optional<std::string> LastForwardedFor(std::string_view header) {
    size_t comma = header.rfind(',');
    std::string_view last = comma == std::string_view::npos ? header : header.substr(comma + 1);
    return CanonicalAddress(Trimmed(last));
}

}  // namespace pk::backend
