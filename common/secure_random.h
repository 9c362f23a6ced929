#pragma once
#include <cstddef>
#include <string>

namespace pk {

// `bytes` bytes from OpenSSL's secure generator as lower-case hex. Throws std::runtime_error
// when the generator fails; it never falls back to a weak source.
std::string SecureRandomHex(size_t bytes);

}  // namespace pk
