/*
 * Turns a raw display name into the text to show and the key to compare, using ICU.
 * CheckDisplayName runs the steps in a fixed order: UTF-8 check, normalisation, trimming,
 * invisible characters, length, then case folding for the key. The rules are applied to the
 * normalised and trimmed text, not to what the caller typed, and a broken rule leaves through
 * Refuse as an exception.
 */
#include "backend/service/name_rules.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdio>

#include "backend/api/json.h"

namespace pk::backend {
namespace {

[[noreturn]] void Refuse(const std::string& why) {
    throw ApiError(ErrorCode::InvalidParameters, "the display name " + why);
}

// ICU owns these shared instances, so the reference must not be deleted. Missing tables are the
// server's trouble, not the name's, hence InternalError instead of Refuse.
const icu::Normalizer2& Normalizer(bool caseFold) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = caseFold ? icu::Normalizer2::getNFKCCasefoldInstance(status)
                                         : icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status) || !n) {
        throw ApiError(ErrorCode::InternalError, "the Unicode tables could not be loaded");
    }
    return *n;
}

icu::UnicodeString Normalized(const icu::UnicodeString& text, bool caseFold) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = Normalizer(caseFold).normalize(text, status);
    if (U_FAILURE(status)) Refuse("is not valid Unicode text");
    return out;
}

bool Invisible(UChar32 c) {
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_PRIVATE_USE_CHAR:
        case U_SURROGATE:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        default:
            break;
    }
    // Some blank fillers are letters by category, such as U+1160, and would pass the switch above.
    if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return true;
    return c != ' ' && u_isUWhiteSpace(c);
}

}  // namespace

DisplayName CheckDisplayName(std::string_view name) {
    if (!IsValidUtf8(name)) Refuse("is not valid UTF-8 text");
    icu::UnicodeString text = Normalized(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                             name.data(), static_cast<int32_t>(name.size()))),
                                         false);
    // Trim every kind of space at both ends (NFKC has made most of them plain spaces).
    int32_t begin = 0, end = text.length();
    // Steps by whole code points, as a character outside the basic plane takes two UTF-16 units.
    while (begin < end && u_isUWhiteSpace(text.char32At(begin)))
        begin = text.moveIndex32(begin, 1);
    while (end > begin && u_isUWhiteSpace(text.char32At(text.moveIndex32(end, -1))))
        end = text.moveIndex32(end, -1);
    text = icu::UnicodeString(text, begin, end - begin);
    if (text.isEmpty()) Refuse("must not be empty or only spaces");
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        UChar32 c = text.char32At(i);
        if (Invisible(c)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            Refuse(std::string("must not contain invisible or control characters (") + code + ")");
        }
    }
    // Counts code points after normalisation: U+1F600 is one character although it takes two
    // units, and the ligature U+FB01 followed by "x" has become "fix", which is three.
    int32_t chars = text.countChar32();
    if (chars < static_cast<int32_t>(kDisplayNameMinChars)) Refuse("must be at least 3 characters");
    if (chars > static_cast<int32_t>(kDisplayNameMaxChars)) Refuse("must be at most 25 characters");
    DisplayName out;
    text.toUTF8String(out.text);
    // Folded from the final text, so "Straße" and "STRASSE" both get the key "strasse".
    Normalized(text, true).toUTF8String(out.key);
    return out;
}

}  // namespace pk::backend
