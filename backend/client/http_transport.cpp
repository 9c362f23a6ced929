#include "backend/client/http_transport.h"

#include <httplib.h>

#include "backend/api/json.h"
#include "backend/client/work_queue.h"

namespace pk::backend {
namespace {

Reply Failure(ErrorCode code, const std::string& message) {
    return Reply{0, ToJson(Error::Make(code, message)).dump()};
}

class HttpTransport : public Transport {
  public:
    explicit HttpTransport(HttpOptions options)
        : options_(std::move(options)), work_(options_.threads < 1 ? 1 : options_.threads) {}

    void Send(std::string path, std::string sessionToken, std::string body,
              std::function<void(Reply)> done) override {
        work_.Post([this, path = std::move(path), token = std::move(sessionToken),
                    body = std::move(body), done = std::move(done)](bool cancelled) {
            if (cancelled) {
                done(Failure(ErrorCode::ConnectionFailed, "the backend client was closed"));
                return;
            }
            done(Call(path, token, body));
        });
    }

  private:
    Reply Call(const std::string& path, const std::string& token, const std::string& body) {
        // One connection per worker thread, kept alive between calls.
        thread_local std::unique_ptr<httplib::Client> client;
        thread_local const HttpTransport* owner = nullptr;
        if (!client || owner != this) {
            client = std::make_unique<httplib::Client>(options_.url);
            client->set_connection_timeout(options_.connectTimeoutSeconds, 0);
            client->set_read_timeout(options_.timeoutSeconds, 0);
            client->set_write_timeout(options_.timeoutSeconds, 0);
            client->set_keep_alive(true);
            client->set_tcp_nodelay(true);
            owner = this;
        }
        if (!client->is_valid()) {
            return Failure(ErrorCode::ConnectionFailed,
                           "the game server address is not valid: " + options_.url);
        }
        httplib::Headers headers;
        if (!token.empty()) headers.emplace(std::string(op::kSessionHeader), token);
        auto result = client->Post(path, headers, body, "application/json");
        if (!result) {
            std::string why = httplib::to_string(result.error());
            client.reset();  // a fresh connection for the next call
            return Failure(ErrorCode::ConnectionFailed,
                           "cannot reach the game server at " + options_.url + " (" + why + ")");
        }
        return Reply{result->status, result->body};
    }

    HttpOptions options_;
    WorkQueue work_;
};

}  // namespace

std::unique_ptr<Transport> MakeHttpTransport(const HttpOptions& options) {
    return std::make_unique<HttpTransport>(options);
}

}  // namespace pk::backend
