#pragma once
// How the client's calls travel: over HTTP to a pixelkeep-server, or to the service embedded in
// this process. Send never blocks; `done` runs later on one of the transport's threads.
#include <functional>
#include <string>

#include "backend/api/operations.h"

namespace pk::backend {

class Transport {
  public:
    virtual ~Transport() = default;
    virtual void Send(std::string path, std::string sessionToken, std::string body,
                      std::function<void(Reply)> done) = 0;
};

}  // namespace pk::backend
