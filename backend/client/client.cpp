#include "backend/client/client.h"

#include "backend/api/json.h"
#include "backend/api/operations.h"

namespace pk::backend {
namespace {

Error ErrorFrom(const Reply& reply) {
    try {
        return FromJsonAs<Error>(ParseObject(reply.body));
    } catch (const std::exception&) {
        return Error::Make(ErrorCode::BadAnswer, "the game server answered with HTTP status " +
                                                     std::to_string(reply.status) +
                                                     " and no readable error");
    }
}

// {code, message} is the form of an error: whatever the HTTP status says, an answer in that
// form is the error it carries, so a save the server refused never counts as made.
bool IsErrorForm(const Json& body) {
    auto code = body.find("code");
    auto message = body.find("message");
    return code != body.end() && code->is_number_integer() && message != body.end() &&
           message->is_string();
}

}  // namespace

Client::Client(std::unique_ptr<Transport> transport, MainThreadQueue& queue, std::string titleId)
    : queue_(queue), titleId_(std::move(titleId)), transport_(std::move(transport)) {}

Client::~Client() = default;

std::unique_ptr<Client> Client::Http(const HttpOptions& options, MainThreadQueue& queue,
                                     std::string titleId) {
    return std::make_unique<Client>(MakeHttpTransport(options), queue, std::move(titleId));
}

std::unique_ptr<Client> Client::Embedded(const EmbeddedOptions& options, MainThreadQueue& queue) {
    return std::make_unique<Client>(MakeEmbeddedTransport(options), queue,
                                    options.settings.titleId);
}

std::string Client::SessionToken() const {
    std::lock_guard lock(mutex_);
    return sessionToken_;
}

void Client::Abandon() {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
}

void Client::Deliver(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    if (!abandoned_) queue_.Post(std::move(task));
}

bool Client::LoggedIn() const {
    return !SessionToken().empty();
}

template <class Answer, class Request>
void Client::Call(std::string_view path, const Request& request, ResultHandler<Answer> onResult,
                  ErrorHandler onError, bool isLogin) {
    auto done = [this, isLogin, onResult = std::move(onResult),
                 onError = std::move(onError)](Reply reply) {
        // On a transport thread: read the answer here, run the handler on the main thread.
        auto fail = [this, &onError](Error error) {
            Deliver([onError, error = std::move(error)] {
                if (onError) onError(error);
            });
        };
        if (!reply.ok()) {
            fail(ErrorFrom(reply));
            return;
        }
        try {
            Json body = ParseObject(reply.body);
            if (IsErrorForm(body)) {
                fail(ErrorFrom(reply));
                return;
            }
            Answer answer = FromJsonAs<Answer>(body);
            if constexpr (std::is_same_v<Answer, LoginAnswer>) {
                if (isLogin) {
                    std::lock_guard lock(mutex_);
                    sessionToken_ = answer.sessionToken;
                }
            }
            Deliver([onResult, answer = std::move(answer)] {
                if (onResult) onResult(answer);
            });
        } catch (const ApiError& e) {
            fail(Error::Make(ErrorCode::BadAnswer,
                             std::string("the game server's answer is not readable: ") + e.what()));
        }
    };
    auto counted = [this, done = std::move(done)](Reply reply) {
        done(std::move(reply));
        std::lock_guard lock(answersMutex_);
        --unanswered_;
        answered_.notify_all();
    };
    {
        std::lock_guard lock(answersMutex_);
        ++unanswered_;
    }
    transport_->Send(std::string(path), isLogin ? std::string() : SessionToken(),
                     ToJson(request).dump(), std::move(counted));
}

bool Client::WaitForAnswers(std::chrono::milliseconds timeout) {
    std::unique_lock lock(answersMutex_);
    return answered_.wait_for(lock, timeout, [this] { return unanswered_ == 0; });
}

void Client::LoginWithCustomId(LoginWithCustomIdRequest request,
                               ResultHandler<LoginAnswer> onResult, ErrorHandler onError) {
    if (request.titleId.empty()) request.titleId = titleId_;
    Call(op::kLoginWithCustomId, request, std::move(onResult), std::move(onError), true);
}

void Client::LoginWithDeviceId(LoginWithDeviceIdRequest request,
                               ResultHandler<LoginAnswer> onResult, ErrorHandler onError) {
    if (request.titleId.empty()) request.titleId = titleId_;
    Call(op::kLoginWithDeviceId, request, std::move(onResult), std::move(onError), true);
}

void Client::LoginWithGamesAuthCode(LoginWithGamesAuthCodeRequest request,
                                    ResultHandler<LoginAnswer> onResult, ErrorHandler onError) {
    if (request.titleId.empty()) request.titleId = titleId_;
    Call(op::kLoginWithGamesAuthCode, request, std::move(onResult), std::move(onError), true);
}

#define PK_CLIENT_CALL(Name, Answer)                                                \
    void Client::Name(const Name##Request& request, ResultHandler<Answer> onResult, \
                      ErrorHandler onError) {                                       \
        Call(op::k##Name, request, std::move(onResult), std::move(onError));        \
    }

PK_CLIENT_CALL(UpdateDisplayName, UpdateDisplayNameAnswer)
PK_CLIENT_CALL(GetObjects, GetObjectsAnswer)
PK_CLIENT_CALL(SetObjects, SetObjectsAnswer)
PK_CLIENT_CALL(GetStatistics, GetStatisticsAnswer)
PK_CLIENT_CALL(UpdateStatistics, UpdateStatisticsAnswer)
PK_CLIENT_CALL(GetInventory, GetInventoryAnswer)
PK_CLIENT_CALL(SubtractCurrency, SubtractCurrencyAnswer)
PK_CLIENT_CALL(GetTitleData, GetTitleDataAnswer)
PK_CLIENT_CALL(GetCatalog, GetCatalogAnswer)
PK_CLIENT_CALL(PurchaseItem, PurchaseItemAnswer)
PK_CLIENT_CALL(ValidateReceipt, ValidateReceiptAnswer)

#undef PK_CLIENT_CALL

}  // namespace pk::backend
