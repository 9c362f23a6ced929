#include "engine/ui/hangul.h"

namespace pk {

namespace {

constexpr char32_t kSyllableBase = 0xAC00, kSyllableLast = 0xD7A3;
constexpr char32_t kLeadBase = 0x1100, kVowelBase = 0x1161, kTailBase = 0x11A7;
constexpr int kLeads = 19, kVowels = 21, kTails = 28;  // tails count "none" as 0

// Compatibility jamo of each leading consonant and each trailing one (U+11A8 on).
constexpr char16_t kLeadCompat[kLeads] = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141,
                                          0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148, 0x3149,
                                          0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
constexpr char16_t kTailCompat[kTails - 1] = {
    0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136, 0x3137, 0x3139, 0x313A,
    0x313B, 0x313C, 0x313D, 0x313E, 0x313F, 0x3140, 0x3141, 0x3142, 0x3144,
    0x3145, 0x3146, 0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

bool IsLead(char32_t c) {
    return c >= kLeadBase && c < kLeadBase + kLeads;
}
bool IsVowel(char32_t c) {
    return c >= kVowelBase && c < kVowelBase + kVowels;
}
bool IsTail(char32_t c) {
    return c > kTailBase && c < kTailBase + kTails;
}
bool IsOpenSyllable(char32_t c) {  // a syllable without a trailing consonant
    return c >= kSyllableBase && c <= kSyllableLast && (c - kSyllableBase) % kTails == 0;
}

char32_t Compatible(char32_t c) {
    if (IsLead(c)) return kLeadCompat[c - kLeadBase];
    if (IsVowel(c)) return 0x314F + (c - kVowelBase);  // the vowels lie in the same order
    if (IsTail(c)) return kTailCompat[c - kTailBase - 1];
    return c;
}

}  // namespace

std::u32string ComposeHangul(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (IsLead(c) && i + 1 < text.size() && IsVowel(text[i + 1])) {
            c = kSyllableBase + ((c - kLeadBase) * kVowels + (text[i + 1] - kVowelBase)) * kTails;
            ++i;
        }
        if (IsOpenSyllable(c) && i + 1 < text.size() && IsTail(text[i + 1])) {
            c += text[i + 1] - kTailBase;
            ++i;
        }
        out.push_back(Compatible(c));
    }
    return out;
}

}  // namespace pk
