#include "backend/service/dispatcher.h"

#include "backend/api/operations.h"
#include "backend/store/sql_connection.h"

namespace pk::backend {

// Request and Answer are deduced from the member pointer, so the body is parsed into exactly the
// type the method takes. The lambda reaches service_ through the captured this, so a route is
// valid only as long as this Dispatcher object.
template <class Request, class Answer>
void Dispatcher::Public(std::string_view path,
                        Answer (Service::*call)(const Request&, std::string_view clientAddress)) {
    routes_[std::string(path)] = [this, call](std::string_view, std::string_view,
                                              std::string_view body, std::string_view address) {
        return ToJson((service_.*call)(ParseBody<Request>(body), address));
    };
}

template <class Request, class Answer>
void Dispatcher::Player(std::string_view path,
                        Answer (Service::*call)(const Caller&, const Request&)) {
    routes_[std::string(path)] = [this, call](std::string_view token, std::string_view,
                                              std::string_view body, std::string_view) {
        // Who calls before what they send: an anonymous caller learns nothing from the checks.
        Caller caller = service_.Authenticate(token);
        return ToJson((service_.*call)(caller, ParseBody<Request>(body)));
    };
}

template <class Request, class Answer>
void Dispatcher::Operator(std::string_view path, Answer (Service::*call)(const Request&)) {
    routes_[std::string(path)] = [this, call](std::string_view, std::string_view key,
                                              std::string_view body, std::string_view address) {
        // Throws on a wrong key before the body is parsed, so a caller without the key sees no
        // parsing errors. The address is passed along to count wrong tries.
        service_.CheckOperatorKey(key, address);
        return ToJson((service_.*call)(ParseBody<Request>(body)));
    };
}

// The group must fit the method's signature: login methods take the client address, player methods
// a Caller, operator methods the request alone. logError may be empty; Handle tests it before use.
Dispatcher::Dispatcher(Service& service, ErrorLog logError, size_t maxBodyBytes)
    : service_(service), logError_(std::move(logError)), maxBodyBytes_(maxBodyBytes) {
    Public(op::kLoginWithCustomId, &Service::LoginWithCustomId);
    Public(op::kLoginWithDeviceId, &Service::LoginWithDeviceId);
    Public(op::kLoginWithGamesAuthCode, &Service::LoginWithGamesAuthCode);
    Player(op::kUpdateDisplayName, &Service::UpdateDisplayName);
    Player(op::kGetObjects, &Service::GetObjects);
    Player(op::kSetObjects, &Service::SetObjects);
    Player(op::kGetStatistics, &Service::GetStatistics);
    Player(op::kUpdateStatistics, &Service::UpdateStatistics);
    Player(op::kGetInventory, &Service::GetInventory);
    Player(op::kSubtractCurrency, &Service::SubtractCurrency);
    Player(op::kGetTitleData, &Service::GetTitleData);
    Player(op::kGetCatalog, &Service::GetCatalog);
    Player(op::kPurchaseItem, &Service::PurchaseItem);
    Player(op::kValidateReceipt, &Service::ValidateReceipt);
    Operator(op::kAdminSetTitleData, &Service::SetTitleData);
    Operator(op::kAdminSetCatalog, &Service::SetCatalog);
    Operator(op::kAdminGetPlayer, &Service::GetPlayer);
    Operator(op::kAdminGrantCurrency, &Service::GrantCurrency);
}

Reply Dispatcher::ErrorReply(const Error& error) {
    // A message that repeats client bytes must not make the answer fail to be written.
    return Reply{HttpStatusFor(error.code),
                 ToJson(error).dump(-1, ' ', false, Json::error_handler_t::replace)};
}

// A refusal keeps the delay its sender asked for (wrong operator keys are answered slowly).
Reply Dispatcher::RefusalReply(const ApiError& e) {
    Reply reply = ErrorReply(e.ToError());
    reply.delayMs = e.answerDelayMs();
    return reply;
}

Reply Dispatcher::Handle(std::string_view path, std::string_view sessionToken,
                         std::string_view operatorKey, std::string_view body,
                         std::string_view clientAddress) const {
    try {
        auto route = routes_.find(std::string(path));
        if (route == routes_.end()) {
            return ErrorReply(Error::Make(ErrorCode::UnknownOperation,
                                          "there is no operation " + PrintableText(path)));
        }
        if (body.size() > maxBodyBytes_) {
            return ErrorReply(Error::Make(
                ErrorCode::RequestTooLarge,
                "the request is larger than " + std::to_string(maxBodyBytes_) + " bytes"));
        }
        return Reply{200, route->second(sessionToken, operatorKey, body, clientAddress).dump()};
    } catch (const ApiError& e) {
        return RefusalReply(e);
    } catch (const SqlError& e) {
        databaseErrors_[static_cast<size_t>(e.kind())].fetch_add(1, std::memory_order_relaxed);
        if (logError_) logError_(std::string(path) + ": " + e.what());
        if (e.kind() == SqlError::Kind::Full) {
            return ErrorReply(Error::Make(ErrorCode::ServiceUnavailable,
                                          "the server's disk is full; try again later"));
        }
        if (e.kind() == SqlError::Kind::Unavailable || e.kind() == SqlError::Kind::Retry) {
            return ErrorReply(Error::Make(ErrorCode::ServiceUnavailable,
                                          "the database is unavailable; try again later"));
        }
        return ErrorReply(Error::Make(ErrorCode::InternalError, "internal error"));
    } catch (const std::exception& e) {
        if (logError_) logError_(std::string(path) + ": " + e.what());
        return ErrorReply(Error::Make(ErrorCode::InternalError, "internal error"));
    }
}

Reply Dispatcher::CheckOperatorKey(std::string_view operatorKey,
                                   std::string_view clientAddress) const {
    try {
        service_.CheckOperatorKey(operatorKey, clientAddress);
        return Reply{200, ""};
    } catch (const ApiError& e) {
        return RefusalReply(e);
    }
}

void Dispatcher::WriteMetrics(std::string& out) const {
    static const char* const kKinds[] = {"other", "unique_violation", "retry", "unavailable",
                                         "full"};
    out += "# HELP pixelkeep_database_errors_total Calls failed by a database error, by kind.\n";
    out += "# TYPE pixelkeep_database_errors_total counter\n";
    for (size_t i = 0; i < databaseErrors_.size(); ++i) {
        out += std::string("pixelkeep_database_errors_total{kind=\"") + kKinds[i] + "\"} " +
               std::to_string(databaseErrors_[i].load()) + "\n";
    }
    StorePoolUse pool = service_.store().PoolUse();
    out += "# HELP pixelkeep_database_connections Database connections of this server.\n";
    out += "# TYPE pixelkeep_database_connections gauge\n";
    out += "pixelkeep_database_connections{state=\"open\"} " + std::to_string(pool.open) + "\n";
    out += "pixelkeep_database_connections{state=\"in_use\"} " + std::to_string(pool.inUse) + "\n";
    out += "pixelkeep_database_connections{state=\"max\"} " + std::to_string(pool.max) + "\n";
    auto flows = service_.store().CurrencyFlows();
    out += "# HELP pixelkeep_currency_granted_total Currency added to balances, by code.\n";
    out += "# TYPE pixelkeep_currency_granted_total counter\n";
    for (auto& [code, flow] : flows) {
        out += "pixelkeep_currency_granted_total{currency=\"" + code + "\"} " +
               std::to_string(flow.granted) + "\n";
    }
    out += "# HELP pixelkeep_currency_spent_total Currency taken from balances, by code.\n";
    out += "# TYPE pixelkeep_currency_spent_total counter\n";
    for (auto& [code, flow] : flows) {
        out += "pixelkeep_currency_spent_total{currency=\"" + code + "\"} " +
               std::to_string(flow.spent) + "\n";
    }
}

}  // namespace pk::backend
