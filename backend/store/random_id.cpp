#include "backend/store/random_id.h"

#include "engine/platform/secure_random.h"

namespace pk::backend {

std::string RandomHex(size_t bytes) {
    return platform::SecureRandomHex(bytes);
}

}  // namespace pk::backend
