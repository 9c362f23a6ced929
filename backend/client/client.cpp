#include "backend/client/client.h"

#include "backend/api/json.h"
#include "backend/api/operations.h"

namespace pk::backend {
namespace {

// Transport failures use the same JSON form as the server's errors, so both are decoded here. A
// body that is not an error, such as an HTML page with status 502, becomes BadAnswer naming that
// status.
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
    // Both fields must be there with the right type: {"code": 1058, "message": "taken"} is an
    // error, while {"code": "1058", "message": "taken"} is read as an ordinary answer because its
    // code is a string.
    auto code = body.find("code");
    auto message = body.find("message");
    return code != body.end() && code->is_number_integer() && message != body.end() &&
           message->is_string();
}

}  // namespace

Client::Client(std::unique_ptr<Transport> transport, MainThreadQueue& queue, std::string titleId)
    : queue_(queue), titleId_(std::move(titleId)), transport_(std::move(transport)) {}

// Replies under way lock the mutexes of this object, so the transport has to end while those still
// exist. Handlers already queued hold only their own copies and may run after the client is gone.
Client::~Client() = default;

std::unique_ptr<Client> Client::Http(const HttpOptions& options, MainThreadQueue& queue,
                                     std::string titleId) {
    return std::make_unique<Client>(MakeHttpTransport(options), queue, std::move(titleId));
}

std::string Client::SessionToken() const {
    std::lock_guard lock(mutex_);
    return sessionToken_;
}

void Client::Abandon() {
    // Deliver holds the same mutex across its check and its post. Once Abandon returns, a post
    // that had begun is finished and no new one starts.
    std::lock_guard lock(mutex_);
    abandoned_ = true;
}

void Client::Deliver(const Owner& owner, std::function<void()> task) {
    std::lock_guard lock(mutex_);
    if (abandoned_) return;
    queue_.Post([owner, task = std::move(task)] {
        if (owner.alive()) task();
    });
}

// An ended session still counts as logged in, since the token is replaced by a newer one and not
// cleared.
bool Client::LoggedIn() const {
    return !SessionToken().empty();
}

template <class Answer, class Request>
void Client::Call(Owner owner, std::string_view path, const Request& request,
                  ResultHandler<Answer> onResult, ErrorHandler onError, bool isLogin) {
    std::string body = ToJson(request).dump();
    // Only these logins can be sent again to renew their session; other calls keep no copy.
    std::optional<Login> renewal;
    if (path == op::kLoginWithCustomId || path == op::kLoginWithDeviceId)
        renewal = Login{std::string(path), body};
    auto done = [this, owner, isLogin, renewal = std::move(renewal), onResult = std::move(onResult),
                 onError = std::move(onError)](Reply reply) {
        // On a transport thread: read the answer here, run the handler on the main thread.
        auto fail = [this, &owner, &onError](Error error) {
            Deliver(owner, [onError, error = std::move(error)] {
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
            if (isLogin) {
                if constexpr (std::is_same_v<Answer, LoginAnswer>) {
                    std::lock_guard lock(mutex_);
                    sessionToken_ = answer.sessionToken;
                    renewal_ = renewal;
                }
            }
            Deliver(owner, [onResult, answer = std::move(answer)] {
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
    if (isLogin)
        transport_->Send(std::string(path), std::string(), std::move(body), std::move(counted));
    else
        SendRenewing(std::string(path), std::move(body), std::move(counted));
}

void Client::SendRenewing(std::string path, std::string body, std::function<void(Reply)> done) {
    // The token is kept with the call, so that the reply can be judged against the session it was
    // sent with and not the one current by then.
    std::string token = SessionToken();
    transport_->Send(
        path, token, body, [this, path, body, token, done = std::move(done)](Reply reply) mutable {
            std::optional<Login> renewal;
            std::string now;
            {
                std::lock_guard lock(mutex_);
                renewal = renewal_;
                now = sessionToken_;
            }
            // Only a refused session starts a renewal. A call sent without a token is not
            // repeated, and other errors go to the caller as they are.
            bool ended = !reply.ok() && !token.empty() &&
                         ErrorFrom(reply).code == ErrorCode::NotAuthenticated;
            // With no login to repeat and no newer session, the first error is final.
            if (!ended || (!renewal && now == token)) {
                done(std::move(reply));
                return;
            }
            if (now != token) {
                // Renewed (or logged in again) meanwhile: once more with that session.
                transport_->Send(path, now, body, std::move(done));
                return;
            }
            // The login is sent without a session. The repeated call hands its reply directly to
            // done, so a second refusal does not start another round.
            transport_->Send(renewal->path, std::string(), renewal->body,
                             [this, path, body, token, reply = std::move(reply),
                              done = std::move(done)](Reply login) mutable {
                                 std::string fresh;
                                 try {
                                     if (login.ok())
                                         fresh = ParseBody<LoginAnswer>(login.body).sessionToken;
                                 } catch (const ApiError&) {
                                 }
                                 if (fresh.empty()) {
                                     done(std::move(reply));  // the call's own error
                                     return;
                                 }
                                 {
                                     std::lock_guard lock(mutex_);
                                     // Two calls sent with session A may both log in again and get
                                     // B and C. The first to arrive stores B; the second finds
                                     // that A is gone, leaves B in place and repeats its call with
                                     // B.
                                     if (sessionToken_ == token) sessionToken_ = fresh;
                                 }
                                 transport_->Send(path, SessionToken(), body, std::move(done));
                             });
        });
}

bool Client::WaitForAnswers(std::chrono::milliseconds timeout) {
    std::unique_lock lock(answersMutex_);
    // Returns at once when nothing is open. A call being renewed counts as one until its final
    // reply.
    return answered_.wait_for(lock, timeout, [this] { return unanswered_ == 0; });
}

void Client::LoginWithCustomId(Owner owner, LoginWithCustomIdRequest request,
                               ResultHandler<LoginAnswer> onResult, ErrorHandler onError) {
    if (request.titleId.empty()) request.titleId = titleId_;
    Call(owner, op::kLoginWithCustomId, request, std::move(onResult), std::move(onError), true);
}

void Client::LoginWithDeviceId(Owner owner, LoginWithDeviceIdRequest request,
                               ResultHandler<LoginAnswer> onResult, ErrorHandler onError) {
    if (request.titleId.empty()) request.titleId = titleId_;
    Call(owner, op::kLoginWithDeviceId, request, std::move(onResult), std::move(onError), true);
}

void Client::LoginWithGamesAuthCode(Owner owner, LoginWithGamesAuthCodeRequest request,
                                    ResultHandler<LoginAnswer> onResult, ErrorHandler onError) {
    if (request.titleId.empty()) request.titleId = titleId_;
    Call(owner, op::kLoginWithGamesAuthCode, request, std::move(onResult), std::move(onError),
         true);
}

#define PK_CLIENT_CALL(Name, Answer)                                                             \
    void Client::Name(Owner owner, const Name##Request& request, ResultHandler<Answer> onResult, \
                      ErrorHandler onError) {                                                    \
        Call(owner, op::k##Name, request, std::move(onResult), std::move(onError));              \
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
