#include "backend/service/name_rules.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/uspoof.h>

#include <cstdio>
#include <memory>

#include "backend/api/json.h"

namespace pk::backend {
namespace {

[[noreturn]] void Refuse(const std::string& why) {
    throw ApiError(ErrorCode::InvalidParameters, "the display name " + why);
}

[[noreturn]] void TablesMissing() {
    throw ApiError(ErrorCode::InternalError, "the Unicode tables could not be loaded");
}

enum class Form { Nfc, Nfd, Nfkc, NfkcCasefold };

const icu::Normalizer2& Normalizer(Form form) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = nullptr;
    switch (form) {
        case Form::Nfc:
            n = icu::Normalizer2::getNFCInstance(status);
            break;
        case Form::Nfd:
            n = icu::Normalizer2::getNFDInstance(status);
            break;
        case Form::Nfkc:
            n = icu::Normalizer2::getNFKCInstance(status);
            break;
        case Form::NfkcCasefold:
            n = icu::Normalizer2::getNFKCCasefoldInstance(status);
            break;
    }
    if (U_FAILURE(status) || !n) TablesMissing();
    return *n;
}

icu::UnicodeString Normalized(const icu::UnicodeString& text, Form form) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = Normalizer(form).normalize(text, status);
    if (U_FAILURE(status)) Refuse("is not valid Unicode text");
    return out;
}

std::string Utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// One checker for all threads: ICU allows checks on a checker shared, once it is set up.
struct SpoofDeleter {
    void operator()(USpoofChecker* c) const { uspoof_close(c); }
};
const USpoofChecker& Checker() {
    static const std::unique_ptr<USpoofChecker, SpoofDeleter> checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<USpoofChecker, SpoofDeleter> c(uspoof_open(&status));
        uspoof_setChecks(c.get(),
                         USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS | USPOOF_INVISIBLE |
                             USPOOF_HIDDEN_OVERLAY,
                         &status);
        uspoof_setRestrictionLevel(c.get(), USPOOF_MODERATELY_RESTRICTIVE);
        if (U_FAILURE(status)) c.reset();
        return c;
    }();
    if (!checker) TablesMissing();
    return *checker;
}

icu::UnicodeString Skeleton(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out;
    uspoof_getSkeletonUnicodeString(&Checker(), 0, text, out, &status);
    if (U_FAILURE(status)) TablesMissing();
    return out;
}

// Case folded between two skeletons, so that the look of "I" (l) and of "K" (k) count as one.
std::string LookOf(const icu::UnicodeString& nfkc) {
    return Utf8(Skeleton(Normalized(Skeleton(nfkc), Form::NfkcCasefold)));
}

// Characters that draw nothing, or nothing but blank space.
bool Blank(UChar32 c) {
    switch (c) {
        case 0x2800:   // BRAILLE PATTERN BLANK
        case 0x3164:   // HANGUL FILLER
        case 0xFFA0:   // HALFWIDTH HANGUL FILLER
        case 0x115F:   // HANGUL CHOSEONG FILLER
        case 0x1160:   // HANGUL JUNGSEONG FILLER
        case 0x1D159:  // MUSICAL SYMBOL NULL NOTEHEAD
            return true;
        default:
            return false;
    }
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
    if (Blank(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return true;
    return c != ' ' && u_isUWhiteSpace(c);
}

bool IsMark(UChar32 c) {
    auto type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK ||
           type == U_COMBINING_SPACING_MARK;
}

void CheckMarks(const icu::UnicodeString& text) {
    // Counted on the decomposed form, where every accent is a mark of its own.
    icu::UnicodeString nfd = Normalized(text, Form::Nfd);
    int marks = 0;
    bool letter = false;
    for (int32_t i = 0; i < nfd.length(); i = nfd.moveIndex32(i, 1)) {
        UChar32 c = nfd.char32At(i);
        if (!IsMark(c)) {
            marks = 0;
            letter = c != ' ';
            continue;
        }
        if (!letter) Refuse("must not have an accent or mark without a letter under it");
        if (++marks > kMaxMarksPerLetter) {
            Refuse("must not have more than " + std::to_string(kMaxMarksPerLetter) +
                   " accents or marks on one letter");
        }
    }
}

void CheckSpoofing(const icu::UnicodeString& nfkc) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t failed = uspoof_check2UnicodeString(&Checker(), nfkc, nullptr, &status);
    if (U_FAILURE(status)) TablesMissing();
    if (failed & USPOOF_RESTRICTION_LEVEL) {
        Refuse(
            "must not mix scripts that have look-alike letters (such as Latin with Cyrillic or "
            "Greek)");
    }
    if (failed & USPOOF_MIXED_NUMBERS) Refuse("must not mix digits of different number systems");
    if (failed) Refuse("must not hide marks or letters inside others");
    // A name in one script made only of letters that look Latin ("сахор") passes the script
    // rule and still reads as a Latin name.
    bool latin = false, letters = false;
    for (int32_t i = 0; i < nfkc.length(); i = nfkc.moveIndex32(i, 1)) {
        UChar32 c = nfkc.char32At(i);
        if (!u_isalpha(c)) continue;
        letters = true;
        UErrorCode e = U_ZERO_ERROR;
        latin = latin || uscript_getScript(c, &e) == USCRIPT_LATIN;
    }
    if (!letters || latin) return;
    icu::UnicodeString look = Skeleton(nfkc);
    for (int32_t i = 0; i < look.length(); ++i) {
        if (look[i] > 0x7F) return;
    }
    Refuse("must not be written in letters that only look like Latin ones");
}

}  // namespace

DisplayName CheckDisplayName(std::string_view name) {
    if (!IsValidUtf8(name)) Refuse("is not valid UTF-8 text");
    icu::UnicodeString text = Normalized(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                             name.data(), static_cast<int32_t>(name.size()))),
                                         Form::Nfc);
    // Every kind of space is the plain one (a phone keyboard may type a no-break or an
    // ideographic space); then spaces are trimmed at both ends.
    for (int32_t i = 0; i < text.length(); ++i) {
        if (u_charType(text[i]) == U_SPACE_SEPARATOR) text.setCharAt(i, u' ');
    }
    int32_t begin = 0, end = text.length();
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
            Refuse(std::string("must not contain invisible, blank or control characters (") + code +
                   ")");
        }
    }
    int32_t chars = text.countChar32();
    if (chars < static_cast<int32_t>(kDisplayNameMinChars)) Refuse("must be at least 3 characters");
    if (chars > static_cast<int32_t>(kDisplayNameMaxChars)) Refuse("must be at most 25 characters");
    CheckMarks(text);
    icu::UnicodeString nfkc = Normalized(text, Form::Nfkc);
    CheckSpoofing(nfkc);
    DisplayName out;
    out.text = Utf8(text);
    out.key = Utf8(Normalized(text, Form::NfkcCasefold));
    out.skeleton = LookOf(nfkc);
    return out;
}

std::string NameSkeleton(std::string_view storedName) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(storedName.data(), static_cast<int32_t>(storedName.size())));
    return LookOf(Normalized(text, Form::Nfkc));
}

}  // namespace pk::backend
