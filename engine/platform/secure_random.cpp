/*
 * Draws bytes from OpenSSL's random generator and returns them as hex, two characters each; a
 * generator failure throws, so unfilled bytes are never returned.
 */
#include "engine/platform/secure_random.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

#include "engine/platform/hex.h"

namespace pk::platform {

std::string SecureRandomHex(size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1)
        throw std::runtime_error("the secure random generator failed");
    return ToHex(buffer.data(), buffer.size());
}

}  // namespace pk::platform
