#include "backend/service/name_rules.h"

#include <locale.h>
#include <wctype.h>

#include "backend/api/json.h"

namespace pk::backend {
namespace {

// glibc's C.UTF-8 locale carries the full Unicode case tables; made once, used read-only.
locale_t CaseLocale() {
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

uint32_t Lower(uint32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    locale_t locale = CaseLocale();
    return locale ? static_cast<uint32_t>(towlower_l(static_cast<wint_t>(cp), locale)) : cp;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

void CheckDisplayName(std::string_view name) {
    auto fail = [](const std::string& why) {
        throw ApiError(ErrorCode::InvalidParameters, "the display name " + why);
    };
    if (name.empty()) fail("must not be empty");
    if (!IsValidUtf8(name)) fail("is not valid UTF-8 text");
    if (HasControlCharacter(name)) fail("must not contain control characters");
    size_t chars = CodePointCount(name);
    if (chars < kDisplayNameMinChars) fail("must be at least 3 characters");
    if (chars > kDisplayNameMaxChars) fail("must be at most 25 characters");
}

std::string DisplayNameKey(std::string_view name) {
    std::string out;
    size_t i = 0;
    while (i < name.size()) {
        auto c = static_cast<unsigned char>(name[i]);
        size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
        uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 7);
        for (size_t k = 1; k <= extra && i + k < name.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
        }
        AppendUtf8(out, Lower(cp));
        i += extra + 1;
    }
    return out;
}

}  // namespace pk::backend
