#pragma once
// The number formats the game shows to the player. Rounding is to the nearest shown digit,
// ties to even, as every other rounding in the game; a value that rounds to zero never shows
// a minus sign.
#include <string>
#include <string_view>

namespace pk {

// "{0:0}": a whole number, 2.5 -> "2", 7.6 -> "8".
std::string FormatWhole(double value);
// "{0:0.0}": one decimal, 3 -> "3.0".
std::string FormatOneDecimal(double value);
// "{0:0}%": a value already in percent, 42.4 -> "42%".
std::string FormatPercentWhole(double percent);
// "{0:P0}": a fraction as a whole percentage, 0.5 -> "50%".
std::string FormatP0(double fraction);
// "{0:P1}": a fraction as a percentage with one decimal, 1/3 -> "33.3%".
std::string FormatP1(double fraction);
// "{0}{sep}{1:00}": whole seconds as minutes and two-digit seconds, 125 -> "2:05" (or
// "2 : 05" with " : ").
std::string FormatMinutesSeconds(int seconds, std::string_view separator = ":");

}  // namespace pk
