#pragma once
// Lower-case hexadecimal text of bytes: digests, signatures and random tokens.
#include <cstddef>
#include <string>

namespace pk {

inline std::string ToHex(const unsigned char* bytes, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 15]);
    }
    return out;
}

}  // namespace pk
