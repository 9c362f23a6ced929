#pragma once
// Title display names. A name is brought to one form first (Unicode NFKC, spaces trimmed at
// both ends), so that names that look the same are the same; that form is what is stored and
// shown. It must then be 3 to 25 characters with nothing that cannot be seen: no control,
// format (zero-width, direction marks), private-use, unassigned or default-ignorable
// characters (fillers that draw nothing), and no space but the plain one. Uniqueness compares
// the case-folded form, so "Keeper" and "KEEPER" collide.
#include <string>
#include <string_view>

namespace pk::backend {

inline constexpr size_t kDisplayNameMinChars = 3;
inline constexpr size_t kDisplayNameMaxChars = 25;

struct DisplayName {
    std::string text;  // as stored and shown
    std::string key;   // compared for uniqueness
};

// Throws ApiError(InvalidParameters) naming the rule a name breaks.
DisplayName CheckDisplayName(std::string_view name);

}  // namespace pk::backend
