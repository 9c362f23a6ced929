#pragma once
// The one nesting limit for JSON that comes from outside (request bodies, stored objects, title
// data, preference files). It is checked on the raw text before parsing: the JSON library
// parses, copies and prints nested values recursively, and a few hundred kilobytes of brackets
// would overflow the stack.
#include <cstddef>
#include <string_view>

namespace pk {

inline constexpr size_t kMaxJsonDepth = 64;  // arrays and objects inside each other

// Deepest nesting of arrays and objects in the text, read without parsing.
size_t JsonNestingDepth(std::string_view text);

// The text parsed as JsonT (an nlohmann JSON type), or a discarded value when it is not JSON or
// nests deeper than the limit.
template <class JsonT>
JsonT ParseWithinDepth(std::string_view text) {
    if (JsonNestingDepth(text) > kMaxJsonDepth) return JsonT(JsonT::value_t::discarded);
    return JsonT::parse(text, nullptr, false);
}

}  // namespace pk
