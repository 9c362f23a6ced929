/*
 * Draws random bytes from OpenSSL and returns them as hex, two characters a byte: 16 bytes give 32
 * characters.
 */
#include "common/secure_random.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

#include "common/hex.h"

namespace pk {

std::string SecureRandomHex(size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1)
        throw std::runtime_error("the secure random generator failed");
    return ToHex(buffer.data(), buffer.size());
}

}  // namespace pk
