#pragma once
#include <memory>
#include <string>

#include "backend/client/transport.h"

namespace pk::backend {

struct HttpOptions {
    std::string url = "http://127.0.0.1:8470";  // http://HOST:PORT of a pixelkeep-server
    int connectTimeoutSeconds = 5;
    int timeoutSeconds = 10;  // for sending the request and for the answer
    int threads = 4;          // calls in flight at once
};

// A call that gets no answer in time ends with ConnectionFailed.
std::unique_ptr<Transport> MakeHttpTransport(const HttpOptions& options);

}  // namespace pk::backend
