/*
 * Forwards to the shared secure generator; its failures reach the caller.
 */
#include "backend/store/random_id.h"

#include "common/secure_random.h"

namespace pk::backend {

std::string RandomHex(size_t bytes) {
    return SecureRandomHex(bytes);
}

}  // namespace pk::backend
