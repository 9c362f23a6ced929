#pragma once
// UTF-8 to and from code points. Malformed bytes decode as U+FFFD, never fail.
#include <string>
#include <string_view>

namespace pk {

std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view codePoints);
int Utf8Length(std::string_view utf8);  // code points
// East Asian wide characters (Hangul, CJK, full-width forms) take a full em.
bool IsWideCodePoint(char32_t c);

}  // namespace pk
