/*
 * Checks the text form of the calibration data in both directions: ParseCalibData must find five
 * ints at the start of a stream or give no value, and FormatCalibData must write the four range
 * values followed by the flag 1. Parse and Format wrap the two so that the tests can work on plain
 * strings.
 */
#include "calib/DataFileText.h"
#include "harness/MemoryFile.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::optional<CalibData> Parse(const std::string &text) {
    std::FILE *file = OpenMemoryFile(text.data(), text.size());
    auto values = ParseCalibData(file);
    std::fclose(file);
    return values;
}

std::string Format(const CalibrationRange &range) {
    // The longest text is 49 characters: four values of 11, four spaces and the flag.
    char text[CalibTextSize];
    std::size_t length = FormatCalibData(range, text);
    // Built from the returned length, so a length that counted a terminator would fail the
    // comparison.
    return std::string(text, length);
}

// Whatever follows the fifth integer is ignored, and a sign starts a new number even without
// whitespace: 1+2+3+4-5 reads as 1, 2, 3, 4, -5.
TEST(DataFileTextTest, ReadsFiveIntegersSeparatedByAnyWhitespace) {
    // clang-format off
    const struct {
        const char *text;
        CalibData expected;
    } cases[] = {
        {"40 990 60 980 0", {40, 990, 60, 980, 0}},
        {"40\n990\n60\n980\n0\n", {40, 990, 60, 980, 0}},
        {"  \t\n 40 \r\n990\v60\f980 1", {40, 990, 60, 980, 1}},
        {"-5 +1023 -0 1023 0", {-5, 1023, 0, 1023, 0}},
        {"1 2 3 4 5 trailing text and 6", {1, 2, 3, 4, 5}},
        {"1 2 3 4 5garbage", {1, 2, 3, 4, 5}},
        {"2147483647 -2147483648 0 0 0", {2147483647, -2147483648, 0, 0, 0}},
        {"0000000000000000000000012 1 1 1 1", {12, 1, 1, 1, 1}},
        {"1+2+3+4-5", {1, 2, 3, 4, -5}},
    };
    // clang-format on
    for (const auto &c : cases) {
        auto got = Parse(c.text);
        // Ends the test before an empty optional could be dereferenced.
        ASSERT_TRUE(got.has_value()) << c.text;
        EXPECT_EQ(*got, c.expected) << c.text;
    }
}

// One number outside int's range voids the whole set, and so does a sign without a digit right
// after it: "+ 1 2 3 4 5" fails though five integers follow.
TEST(DataFileTextTest, AnythingLessThanFiveIntsHoldsNoCalibration) {
    // clang-format off
    const char *cases[] = {
        "",
        "   \n",
        "1 2 3 4",
        "1 2 3 4 x",
        "1 2 three 4 5",
        "0x10 1 1 1 1",
        "2147483648 1 1 1 1",
        "1 1 1 1 -2147483649",
        "99999999999999999999999 0 0 0 0",
        "+ 1 2 3 4 5",
        "- 1 2 3 4 5",
        "1 2 3 4 +",
        "1 2 3 4 2147483648",
        "1 2 3 4 -000000000000000000000002147483649",
    };
    // clang-format on
    for (const char *text : cases)
        EXPECT_FALSE(Parse(text).has_value()) << '"' << text << '"';
}

TEST(DataFileTextTest, WritesSingleSpacesFlagOneAndNoLineBreak) {
    EXPECT_EQ(Format({1, 1023, 15, 1023}), "1 1023 15 1023 1");
    // INT_MIN is written as a difference because 2147483648 by itself does not fit in int.
    EXPECT_EQ(Format({-2147483647 - 1, 2147483647, 0, -7}), "-2147483648 2147483647 0 -7 1");
}

} // namespace
