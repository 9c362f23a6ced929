// The browser's form of the HTTP transport: each call is one request through the browser's
// own fetch (emscripten's fetch API), answered from the browser's event loop on the main
// thread between frames. Nothing waits: there are no threads in the browser build.
#include <emscripten/fetch.h>

#include <cstring>
#include <memory>
#include <set>

#include "backend/api/json.h"
#include "backend/client/http_transport.h"

namespace pk::backend {
namespace {

Reply Failure(ErrorCode code, const std::string& message) {
    return Reply{0, ToJson(Error::Make(code, message)).dump()};
}

// One request under way; it lives until the browser has answered it, also when the transport
// is gone (then nobody is told).
struct Call {
    std::string url, body, token;
    std::function<void(Reply)> done;
    std::chrono::milliseconds limit{0};
    std::set<Call*>* underWay = nullptr;  // the transport's, null once it is gone
};

Reply ReplyOf(const emscripten_fetch_t& f, const Call& call) {
    if (f.status == 0) {
        return Failure(ErrorCode::ConnectionFailed, "no answer from the game server at " +
                                                        call.url + " (not reached, or not within " +
                                                        LimitText(call.limit) + ")");
    }
    if (f.numBytes > kMaxAnswerBytes) {
        return Failure(ErrorCode::BadAnswer, "the game server's answer is too large (more than " +
                                                 std::to_string(kMaxAnswerBytes >> 20) + " MB)");
    }
    return Reply{int(f.status), std::string(f.data ? f.data : "", size_t(f.numBytes))};
}

// Both ends of a request, success (2xx) and everything else (another status, no answer).
void Answered(emscripten_fetch_t* f) {
    auto* call = static_cast<Call*>(f->userData);
    Reply reply = ReplyOf(*f, *call);
    emscripten_fetch_close(f);
    std::unique_ptr<Call> own(call);
    if (!call->underWay) return;
    call->underWay->erase(call);
    call->done(std::move(reply));
}

class FetchTransport : public Transport {
  public:
    explicit FetchTransport(HttpOptions options) : options_(std::move(options)) {}

    // Calls still under way fail now; their requests end unheard.
    ~FetchTransport() override {
        std::set<Call*> left;
        left.swap(underWay_);
        for (Call* call : left) {
            call->underWay = nullptr;
            call->done(Failure(ErrorCode::ConnectionFailed, "the backend client was closed"));
            call->done = nullptr;
        }
    }

    void Send(std::string path, std::string sessionToken, std::string body,
              std::function<void(Reply)> done) override {
        auto* call = new Call{options_.url + path,
                              std::move(body),
                              std::move(sessionToken),
                              std::move(done),
                              options_.connectTimeout + options_.timeout,
                              &underWay_};
        underWay_.insert(call);
        const std::string session(op::kSessionHeader);
        const char* headers[] = {"Content-Type", "application/json",
                                 call->token.empty() ? nullptr : session.c_str(),
                                 call->token.c_str(), nullptr};
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "POST");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = (unsigned long)(call->limit.count());
        attr.requestHeaders = headers;
        attr.requestData = call->body.data();
        attr.requestDataSize = call->body.size();
        attr.userData = call;
        attr.onsuccess = Answered;
        attr.onerror = Answered;
        // The headers and the body are copied into the request before this returns.
        emscripten_fetch(&attr, call->url.c_str());
    }

  private:
    HttpOptions options_;
    std::set<Call*> underWay_;
};

}  // namespace

std::unique_ptr<Transport> MakeHttpTransport(const HttpOptions& options) {
    return std::make_unique<FetchTransport>(options);
}

}  // namespace pk::backend
