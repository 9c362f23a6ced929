#pragma once
// Title display names: 3 to 25 characters, no control characters, unique in the title without
// regard to case.
#include <string>
#include <string_view>

namespace pk::backend {

inline constexpr size_t kDisplayNameMinChars = 3;
inline constexpr size_t kDisplayNameMaxChars = 25;

// Throws ApiError(InvalidParameters) for an empty, too short, too long, non-UTF-8 or
// control-character name.
void CheckDisplayName(std::string_view name);

// The name with every letter in lower case (Unicode simple case mapping), the form compared
// for uniqueness: "Keeper" and "KEEPER" collide, "용사" stays as it is.
std::string DisplayNameKey(std::string_view name);

}  // namespace pk::backend
