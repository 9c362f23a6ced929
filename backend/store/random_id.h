#pragma once
#include <cstddef>
#include <string>

namespace pk::backend {

// `bytes` bytes from OpenSSL's secure generator as lower-case hex. Throws when the generator
// fails (it never falls back to a weak source).
std::string RandomHex(size_t bytes);

}  // namespace pk::backend
