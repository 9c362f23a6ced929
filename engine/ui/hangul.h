#pragma once
// Hangul in the forms a font for Korean draws: syllables and the compatibility jamo players
// type alone (laughter as "ㅋㅋㅋ"). Conjoining jamo (U+1100 block: what a compatibility
// decomposition or a keyboard without composition gives) are composed into syllables where
// they spell one, and any left alone become the compatibility jamo that look the same.
#include <string>

namespace pk {

std::u32string ComposeHangul(std::u32string_view text);

}  // namespace pk
