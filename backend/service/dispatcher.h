#pragma once
// Routes one call, by operation path, to the service: reads and checks the body, checks the
// session or operator key, runs the call and writes the answer or the error. The HTTP server
// and the embedded client both go through here, so both behave the same.
#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backend/api/json.h"
#include "backend/api/operations.h"
#include "backend/service/service.h"

namespace pk::backend {

class Dispatcher {
  public:
    // Internal failures (database errors and the like) are reported to `logError` in full and
    // to the caller only as InternalError or ServiceUnavailable.
    using ErrorLog = std::function<void(const std::string& line)>;
    Dispatcher(Service& service, ErrorLog logError, size_t maxBodyBytes = limits::kBodyBytes);

    // clientAddress: the caller's network address (empty in process), for the per-address
    // limits of logins and operator keys.
    Reply Handle(std::string_view path, std::string_view sessionToken, std::string_view operatorKey,
                 std::string_view body, std::string_view clientAddress = {}) const;

    static Reply ErrorReply(const Error& error);

    // For operator calls outside the routes (GET /metrics): status 200 with no body for the
    // right key, else the refusal to send.
    Reply CheckOperatorKey(std::string_view operatorKey, std::string_view clientAddress) const;
    // Appends the backend's metrics (database errors, database connections, currency moved)
    // in the Prometheus text format.
    void WriteMetrics(std::string& out) const;

  private:
    static Reply RefusalReply(const ApiError& e);
    using Route = std::function<Json(std::string_view token, std::string_view operatorKey,
                                     std::string_view body, std::string_view clientAddress)>;
    template <class Request, class Answer>
    void Public(std::string_view path,
                Answer (Service::*call)(const Request&, std::string_view clientAddress));
    template <class Request, class Answer>
    void Player(std::string_view path, Answer (Service::*call)(const Caller&, const Request&));
    template <class Request, class Answer>
    void Operator(std::string_view path, Answer (Service::*call)(const Request&));

    Service& service_;
    ErrorLog logError_;
    // Database errors by kind, as SqlError::Kind numbers them.
    mutable std::array<std::atomic<uint64_t>, 5> databaseErrors_{};
    size_t maxBodyBytes_;
    std::unordered_map<std::string, Route> routes_;
};

}  // namespace pk::backend
