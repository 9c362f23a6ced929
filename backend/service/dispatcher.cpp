#include "backend/service/dispatcher.h"

#include "backend/api/operations.h"
#include "backend/store/sql_connection.h"

namespace pk::backend {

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
        service_.CheckOperatorKey(key, address);
        return ToJson((service_.*call)(ParseBody<Request>(body)));
    };
}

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
        Reply reply = ErrorReply(e.ToError());
        reply.delayMs = e.answerDelayMs();
        return reply;
    } catch (const SqlError& e) {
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

}  // namespace pk::backend
