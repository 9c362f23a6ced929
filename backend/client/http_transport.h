#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "backend/client/transport.h"

namespace pk::backend {

struct HttpOptions {
    std::string url = "http://127.0.0.1:8470";  // http://HOST:PORT of a pixelkeep-server
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(5);
    std::chrono::milliseconds timeout = std::chrono::seconds(10);  // sending, and the whole answer
    int threads = 4;  // calls in flight at once (a desktop's; a browser has no limit)
};

// Far above any answer of the backend (every stored object of an entity, the whole title
// data); a server sending more is broken or hostile, and the game would hold it in memory.
inline constexpr size_t kMaxAnswerBytes = 16u << 20;

// A call that gets no whole answer within connectTimeout + timeout ends with
// ConnectionFailed, however slowly the server keeps sending; an answer longer than
// kMaxAnswerBytes ends it with BadAnswer. On a desktop the calls run on `threads` workers with
// cpp-httplib; in a browser they go through the browser's fetch and are answered on the main
// thread between frames.
std::unique_ptr<Transport> MakeHttpTransport(const HttpOptions& options);

// A call's whole time limit as the player reads it: "15 s", or "1.25 s" with a part of a second.
inline std::string LimitText(std::chrono::milliseconds limit) {
    long long ms = limit.count();
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        std::string part = std::to_string(1000 + ms % 1000).substr(1);
        while (part.back() == '0')
            part.pop_back();
        text += "." + part;
    }
    return text + " s";
}

}  // namespace pk::backend
