#include "backend/api/error.h"

#include <string>

namespace pk::backend {

const char* ErrorName(ErrorCode code) {
    switch (code) {
        case ErrorCode::InvalidParameters:
            return "InvalidParameters";
        case ErrorCode::NotAuthenticated:
            return "NotAuthenticated";
        case ErrorCode::NotAuthorized:
            return "NotAuthorized";
        case ErrorCode::AccountNotFound:
            return "AccountNotFound";
        case ErrorCode::InvalidTitleId:
            return "InvalidTitleId";
        case ErrorCode::InvalidAuthCode:
            return "InvalidAuthCode";
        case ErrorCode::FeatureDisabled:
            return "FeatureDisabled";
        case ErrorCode::RequestTooLarge:
            return "RequestTooLarge";
        case ErrorCode::UnknownOperation:
            return "UnknownOperation";
        case ErrorCode::ItemNotFound:
            return "ItemNotFound";
        case ErrorCode::WrongPrice:
            return "WrongPrice";
        case ErrorCode::InsufficientFunds:
            return "InsufficientFunds";
        case ErrorCode::InvalidReceipt:
            return "InvalidReceipt";
        case ErrorCode::DuplicatePurchase:
            return "DuplicatePurchase";
        case ErrorCode::BalanceLimitExceeded:
            return "BalanceLimitExceeded";
        case ErrorCode::RewardTooSoon:
            return "RewardTooSoon";
        case ErrorCode::TooManyRequests:
            return "TooManyRequests";
        case ErrorCode::PurchaseNotCompleted:
            return "PurchaseNotCompleted";
        case ErrorCode::ReceiptForAnotherApp:
            return "ReceiptForAnotherApp";
        case ErrorCode::NameNotAvailable:
            return "NameNotAvailable";
        case ErrorCode::InternalError:
            return "InternalError";
        case ErrorCode::ServiceUnavailable:
            return "ServiceUnavailable";
        case ErrorCode::ConnectionFailed:
            return "ConnectionFailed";
        case ErrorCode::BadAnswer:
            return "BadAnswer";
        case ErrorCode::LocalDataUnavailable:
            return "LocalDataUnavailable";
    }
    return "Unknown";
}

// Everything not listed becomes 400, such as WrongPrice, but also unknown numbers and the client's
// own codes. A new code that needs another status must be added here, as nothing else will flag
// it.
int HttpStatusFor(ErrorCode code) {
    switch (code) {
        case ErrorCode::NotAuthenticated:
        case ErrorCode::InvalidAuthCode:
            return 401;
        case ErrorCode::NotAuthorized:
            return 403;
        case ErrorCode::AccountNotFound:
        case ErrorCode::ItemNotFound:
        case ErrorCode::UnknownOperation:
            return 404;
        case ErrorCode::NameNotAvailable:
        case ErrorCode::DuplicatePurchase:
        case ErrorCode::InsufficientFunds:
        case ErrorCode::BalanceLimitExceeded:
            return 409;
        case ErrorCode::RequestTooLarge:
            return 413;
        case ErrorCode::RewardTooSoon:
        case ErrorCode::TooManyRequests:
            return 429;
        case ErrorCode::InternalError:
            return 500;
        case ErrorCode::FeatureDisabled:
        case ErrorCode::ServiceUnavailable:
            return 503;
        default:
            return 400;
    }
}

// The enum has a fixed underlying type, so any int can be held without loss: 1999 stays 1999 and
// is named "Unknown".
ErrorCode ErrorCodeFromInt(int value) {
    return static_cast<ErrorCode>(value);
}

// The HTTP status cannot replace this test: ServiceUnavailable and FeatureDisabled both map to
// 503, yet only the first leaves the outcome open.
bool OutcomeUnknown(ErrorCode code) {
    return code == ErrorCode::ConnectionFailed || code == ErrorCode::BadAnswer ||
           code == ErrorCode::InternalError || code == ErrorCode::ServiceUnavailable;
}

Error Error::Make(ErrorCode code, std::string message) {
    // The values are matched by position, so their order must follow the fields of Error.
    return Error{code, ErrorName(code), std::move(message)};
}

// Prints the stored name and does not look it up again, so an Error filled in by hand shows
// whatever name it was given.
std::string Error::Report() const {
    return std::to_string(static_cast<int>(code)) + " " + name + ": " + message;
}

}  // namespace pk::backend
