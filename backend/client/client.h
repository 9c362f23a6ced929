#pragma once
// The game's way to the backend. Every call returns at once; later exactly one of its two
// handlers runs, on the main thread, when the main loop drains the MainThreadQueue, unless
// the call's owner (first argument, backend/client/call_owner.h) is gone by then.
//
//   // To a pixelkeep-server, or in-process over a SQLite file (MakeEmbeddedClient in
//   // backend/embedded, which only the programs link).
//   auto backend = pk::backend::Client::Http({"http://host:8470"}, queue);  // the engine's
//   pk::backend::LoginWithCustomIdRequest login;
//   login.customId = "1234";  // titleId left empty: the client's own is sent
//   backend->LoginWithCustomId(
//       *this, login,  // a component owns the call
//       [](const pk::backend::LoginAnswer& a) { /* a.accountId, a.entity, a.displayName */ },
//       [](const pk::backend::Error& e) { /* e.code, e.name, e.message; e.Report() */ });
//
// After a login the client keeps the session and sends it with every later call. When the
// session has ended (a day old, or pushed out by logins on other devices) a call is answered
// after the client has logged in again with the last custom or device identifier login (a
// games sign-in code is used once, so such a session is not renewed). Errors carry
// the backend's code (ErrorCode::NameNotAvailable = 1058, InvalidParameters = 1000, ...); a
// call that gets no answer in time fails with ConnectionFailed. Handlers may start new calls.
// Destroying the client waits for calls under way; calls not yet started fail with an error
// (which runs if its owner still lives).
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "backend/api/error.h"
#include "backend/api/types.h"
#include "backend/client/call_owner.h"
#include "backend/client/http_transport.h"
#include "backend/client/transport.h"
#include "engine/core/main_thread_queue.h"

namespace pk::backend {

template <class Answer>
using ResultHandler = std::function<void(const Answer&)>;
using ErrorHandler = std::function<void(const Error&)>;

class Client {
  public:
    // titleId goes into every login whose request leaves titleId empty.
    Client(std::unique_ptr<Transport> transport, MainThreadQueue& queue,
           std::string titleId = "pixelkeep");
    ~Client();

    static std::unique_ptr<Client> Http(const HttpOptions& options, MainThreadQueue& queue,
                                        std::string titleId = "pixelkeep");

    // Logins: each creates the account when createAccount is set (the default).
    void LoginWithCustomId(Owner owner, LoginWithCustomIdRequest request,
                           ResultHandler<LoginAnswer> onResult, ErrorHandler onError);
    void LoginWithDeviceId(Owner owner, LoginWithDeviceIdRequest request,
                           ResultHandler<LoginAnswer> onResult, ErrorHandler onError);
    void LoginWithGamesAuthCode(Owner owner, LoginWithGamesAuthCodeRequest request,
                                ResultHandler<LoginAnswer> onResult, ErrorHandler onError);

    void UpdateDisplayName(Owner owner, const UpdateDisplayNameRequest& request,
                           ResultHandler<UpdateDisplayNameAnswer> onResult, ErrorHandler onError);
    void GetObjects(Owner owner, const GetObjectsRequest& request,
                    ResultHandler<GetObjectsAnswer> onResult, ErrorHandler onError);
    void SetObjects(Owner owner, const SetObjectsRequest& request,
                    ResultHandler<SetObjectsAnswer> onResult, ErrorHandler onError);
    void GetStatistics(Owner owner, const GetStatisticsRequest& request,
                       ResultHandler<GetStatisticsAnswer> onResult, ErrorHandler onError);
    void UpdateStatistics(Owner owner, const UpdateStatisticsRequest& request,
                          ResultHandler<UpdateStatisticsAnswer> onResult, ErrorHandler onError);
    void GetInventory(Owner owner, const GetInventoryRequest& request,
                      ResultHandler<GetInventoryAnswer> onResult, ErrorHandler onError);
    void SubtractCurrency(Owner owner, const SubtractCurrencyRequest& request,
                          ResultHandler<SubtractCurrencyAnswer> onResult, ErrorHandler onError);
    void GetTitleData(Owner owner, const GetTitleDataRequest& request,
                      ResultHandler<GetTitleDataAnswer> onResult, ErrorHandler onError);
    void GetCatalog(Owner owner, const GetCatalogRequest& request,
                    ResultHandler<GetCatalogAnswer> onResult, ErrorHandler onError);
    void PurchaseItem(Owner owner, const PurchaseItemRequest& request,
                      ResultHandler<PurchaseItemAnswer> onResult, ErrorHandler onError);
    void ValidateReceipt(Owner owner, const ValidateReceiptRequest& request,
                         ResultHandler<ValidateReceiptAnswer> onResult, ErrorHandler onError);

    // Answers still to come are dropped from now on instead of being queued, so a client
    // abandoned at exit (released, never destroyed) cannot touch a queue that is gone.
    void Abandon();

    // True once a login has succeeded (from the main thread's point of view: after its result
    // handler was queued).
    bool LoggedIn() const;

    // Blocks until every call sent so far has had its handler queued for the main thread, or
    // until the timeout (false); never true while calls wait for a backend that runs on the
    // main thread (EmbeddedOptions::mainThreadBudget), as nothing drains the queue meanwhile. For a
    // program that plays faster than real time (the simulator): waiting here before each frame
    // lands every answer in the frame after its call, whatever the machine's speed, so a run
    // repeats exactly.
    bool WaitForAnswers(std::chrono::milliseconds timeout);

  private:
    template <class Answer, class Request>
    void Call(Owner owner, std::string_view path, const Request& request,
              ResultHandler<Answer> onResult, ErrorHandler onError, bool isLogin = false);
    std::string SessionToken() const;
    // Sends a player call with the session; renews an ended session once (see above).
    void SendRenewing(std::string path, std::string body, std::function<void(Reply)> done);
    // Queues a handler, to run while its owner lives, unless the client was abandoned.
    void Deliver(const Owner& owner, std::function<void()> task);

    MainThreadQueue& queue_;
    std::string titleId_;
    mutable std::mutex mutex_;
    std::string sessionToken_;
    struct Login {
        std::string path, body;
    };
    std::optional<Login> renewal_;  // the last login, when it can be sent again
    std::mutex answersMutex_;
    std::condition_variable answered_;
    int unanswered_ = 0;
    bool abandoned_ = false;
    std::unique_ptr<Transport> transport_;  // last: it stops before the rest goes
};

}  // namespace pk::backend
