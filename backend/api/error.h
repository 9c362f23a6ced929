#pragma once
// Backend error codes. Every failed call, over HTTP or embedded, ends as an Error with a code,
// its name and a message a person can act on. The numbers are part of the wire format: never
// renumber one.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pk::backend {

enum class ErrorCode : int {
    InvalidParameters = 1000,
    NotAuthenticated = 1001,
    NotAuthorized = 1002,
    AccountNotFound = 1003,
    InvalidTitleId = 1004,
    InvalidAuthCode = 1005,
    FeatureDisabled = 1006,
    RequestTooLarge = 1007,
    UnknownOperation = 1008,
    ItemNotFound = 1010,
    WrongPrice = 1011,
    InsufficientFunds = 1012,
    InvalidReceipt = 1013,
    DuplicatePurchase = 1014,
    BalanceLimitExceeded = 1015,
    // A battle reward asked for sooner than that much play could have earned it.
    RewardTooSoon = 1016,
    // Too many logins or new accounts from one address, or wrong operator keys; wait a while.
    TooManyRequests = 1017,
    // A store receipt of a purchase that is not completed (no purchase state, cancelled or
    // still pending), or of another app's package.
    PurchaseNotCompleted = 1018,
    ReceiptForAnotherApp = 1019,
    NameNotAvailable = 1058,
    InternalError = 1500,
    ServiceUnavailable = 1501,
    // Raised by the client itself, never sent by a server.
    ConnectionFailed = 2000,
    BadAnswer = 2001,
    // The game's own backend cannot open its files in the data folder (a damaged database).
    LocalDataUnavailable = 2002,
};

// "InvalidParameters", "NameNotAvailable", ...; "Unknown" for a number this build does not know.
const char* ErrorName(ErrorCode code);
// HTTP status the server answers with for this code.
int HttpStatusFor(ErrorCode code);
// A code received as a number; unknown numbers are kept as they are.
ErrorCode ErrorCodeFromInt(int value);
// Whether a call failing with this code may have been done by the backend all the same (its
// answer lost, or the backend not reached): worth asking again where asking twice cannot count
// twice.
bool OutcomeUnknown(ErrorCode code);

struct Error {
    ErrorCode code = ErrorCode::InternalError;
    std::string name;
    std::string message;

    static Error Make(ErrorCode code, std::string message);
    // "1058 NameNotAvailable: that display name is taken" - the full report for logs.
    std::string Report() const;
};

// Thrown inside the backend and turned into an Error at its edges (HTTP server, embedded
// client). Messages must never carry a token, key or signature.
class ApiError : public std::runtime_error {
  public:
    ApiError(ErrorCode code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    ErrorCode code() const { return code_; }
    Error ToError() const { return Error::Make(code_, what()); }
    // How long a server waits before it sends this answer (wrong operator keys are answered
    // slowly, so that guessing is slow without the right key ever being refused).
    int64_t answerDelayMs() const { return answerDelayMs_; }
    ApiError& DelayAnswer(int64_t ms) {
        answerDelayMs_ = ms;
        return *this;
    }

  private:
    ErrorCode code_;
    int64_t answerDelayMs_ = 0;
};

}  // namespace pk::backend
