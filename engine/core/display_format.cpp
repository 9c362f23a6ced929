/*
 * Turns numbers into text for the player. The decimal and percent formats share one rounding
 * helper, so they all drop the sign of a zero result alike.
 */
#include "engine/core/display_format.h"

#include <cmath>

#include <fmt/format.h>

namespace pk {

namespace {

std::string Fixed(double value, int decimals) {
    std::string text = fmt::format("{:.{}f}", value, decimals);
    // "-0" and "-0.0" are zero to a player.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

}  // namespace

std::string FormatWhole(double value) {
    return Fixed(value, 0);
}

std::string FormatOneDecimal(double value) {
    return Fixed(value, 1);
}

std::string FormatPercentWhole(double percent) {
    return Fixed(percent, 0) + "%";
}

std::string FormatP0(double fraction) {
    // The suffix goes on after Fixed, whose zero check would fail on a trailing percent sign:
    // -0.004 becomes -0.4, then "-0", then "0%".
    return Fixed(fraction * 100, 0) + "%";
}

std::string FormatP1(double fraction) {
    return Fixed(fraction * 100, 1) + "%";
}

std::string FormatMinutesSeconds(int seconds, std::string_view separator) {
    // Minutes do not roll over into hours: 3725 gives 62:05.
    return fmt::format("{}{}{:02}", seconds / 60, separator, seconds % 60);
}

}  // namespace pk
