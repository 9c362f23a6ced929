#include "backend/store/random_id.h"
#include "engine/platform/hex.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace pk::backend {

std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) {
        throw std::runtime_error("the secure random generator failed");
    }
    return platform::ToHex(buffer.data(), buffer.size());
}

}  // namespace pk::backend
