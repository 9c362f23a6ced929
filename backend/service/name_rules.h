#pragma once
// Title display names. What the player typed is kept as typed, in Unicode NFC, every space the
// plain one, spaces trimmed at both ends: NFC never turns one character into others the game's
// fonts may lack (NFKC makes the compatibility jamo Korean players type, "ㅋㅋㅋ", into conjoining
// jamo that draw as boxes). Comparison uses folded forms only:
//   - key: NFKC with case folded, so "Keeper" and "KEEPER" are one name;
//   - skeleton: the look of the name (ICU's confusable skeleton, case folded), so "Sara" and
//     "Sаrа" with a Cyrillic а, or "Il" and "ll", are one look with one owner.
// A name must be 3 to 25 characters with nothing that cannot be seen or looks blank (control,
// format, private-use, unassigned, default-ignorable and blank characters such as U+2800, and
// no space but the plain one), no mark without a letter and at most kMaxMarksPerLetter marks on
// one, and it must pass ICU's spoof checker: one script, or Latin with one other that does not
// share its look-alikes, no digits of mixed systems, and no name written wholly in look-alikes
// of Latin letters.
#include <string>
#include <string_view>

namespace pk::backend {

inline constexpr size_t kDisplayNameMinChars = 3;
inline constexpr size_t kDisplayNameMaxChars = 25;
inline constexpr int kMaxMarksPerLetter = 4;

struct DisplayName {
    std::string text;      // as stored and shown
    std::string key;       // compared for uniqueness, case-insensitively
    std::string skeleton;  // compared for uniqueness of look
};

// Throws ApiError(InvalidParameters) naming the rule a name breaks.
DisplayName CheckDisplayName(std::string_view name);

// The look of a name already stored (made before looks were compared).
std::string NameSkeleton(std::string_view storedName);

}  // namespace pk::backend
