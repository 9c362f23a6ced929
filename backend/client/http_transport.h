#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "backend/client/transport.h"

namespace pk::backend {

struct HttpOptions {
    std::string url = "http://127.0.0.1:8470";  // http://HOST:PORT of a pixelkeep-server
    int connectTimeoutSeconds = 5;
    int timeoutSeconds = 10;  // for sending the request and for the whole answer
    int threads = 4;          // calls in flight at once (a desktop's; a browser has no limit)
};

// Far above any answer of the backend (every stored object of an entity, the whole title
// data); a server sending more is broken or hostile, and the game would hold it in memory.
inline constexpr size_t kMaxAnswerBytes = 16u << 20;

// A call that gets no whole answer within connectTimeoutSeconds + timeoutSeconds ends with
// ConnectionFailed, however slowly the server keeps sending; an answer longer than
// kMaxAnswerBytes ends it with BadAnswer. On a desktop the calls run on `threads` workers with
// cpp-httplib; in a browser they go through the browser's fetch and are answered on the main
// thread between frames.
std::unique_ptr<Transport> MakeHttpTransport(const HttpOptions& options);

}  // namespace pk::backend
