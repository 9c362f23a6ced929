/*
 * Checks the number-to-text helpers against a table of values and expected strings, covering
 * rounding, percentages and minutes with seconds; the format text in a row serves only to label a
 * failure.
 */
#include "engine/core/display_format.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace pk {
namespace {

struct Case {
    const char* format;
    std::function<std::string(double)> apply;
    double value;
    const char* shown;
};

TEST(DisplayFormat, EachFormatRoundsToItsDigitsTiesToEven) {
    // Ties go to the even digit: 2.5 gives 2 but 3.5 gives 4. A negative that rounds to zero loses
    // its sign. FormatPercentWhole takes a value already in percent (42.4), while FormatP0 and
    // FormatP1 take a fraction (0.5 is 50%).
    const Case cases[] = {
        {"{0:0}", FormatWhole, 7.6, "8"},
        {"{0:0}", FormatWhole, 2.5, "2"},
        {"{0:0}", FormatWhole, 3.5, "4"},
        {"{0:0}", FormatWhole, 1234567, "1234567"},
        {"{0:0}", FormatWhole, -3.6, "-4"},
        {"{0:0}", FormatWhole, -0.4, "0"},
        {"{0:0.0}", FormatOneDecimal, 3, "3.0"},
        {"{0:0.0}", FormatOneDecimal, 12.34, "12.3"},
        {"{0:0.0}", FormatOneDecimal, 0.25, "0.2"},
        {"{0:0.0}", FormatOneDecimal, 0.96, "1.0"},
        {"{0:0.0}", FormatOneDecimal, -0.04, "0.0"},
        {"{0:0}%", FormatPercentWhole, 42.4, "42%"},
        {"{0:0}%", FormatPercentWhole, 99.6, "100%"},
        {"{0:0}%", FormatPercentWhole, 0, "0%"},
        {"{0:P0}", FormatP0, 0, "0%"},
        {"{0:P0}", FormatP0, 0.5, "50%"},
        {"{0:P0}", FormatP0, 0.996, "100%"},
        {"{0:P0}", FormatP0, 1, "100%"},
        {"{0:P1}", FormatP1, 1.0 / 3, "33.3%"},
        {"{0:P1}", FormatP1, 1.0f / 8, "12.5%"},
        {"{0:P1}", FormatP1, 1.0f / 7, "14.3%"},
        {"{0:P1}", FormatP1, 1, "100.0%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.apply(c.value), c.shown) << c.format << " of " << c.value;
}

TEST(DisplayFormat, MinutesAndTwoDigitSeconds) {
    EXPECT_EQ(FormatMinutesSeconds(0), "0:00");
    EXPECT_EQ(FormatMinutesSeconds(59), "0:59");
    // 125 s is 2 * 60 + 5, and the 5 is padded to two digits; minutes are not padded.
    EXPECT_EQ(FormatMinutesSeconds(125), "2:05");
    EXPECT_EQ(FormatMinutesSeconds(600), "10:00");
    EXPECT_EQ(FormatMinutesSeconds(125, " : "), "2 : 05");
}

}  // namespace
}  // namespace pk
