/*
 * Tables of touches and expected raw readings pin down the arithmetic that turns a calibration run
 * into a new range for the panel. A parameterised test hands a panel profile, the screen size, the
 * touched pixels and an optional calibration in effect to ComputeCalibration and compares the four
 * resulting values. Two further tests cover RangeTooNarrow, which judges such a range against the
 * panel's own, and TruncateToInt, the saturating conversion from double to int.
 */
#include "calib/CalibrationRange.h"

#include <climits>
#include <gtest/gtest.h>
#include <optional>

namespace {

// One row of the parameterised test. The fields are filled by position, so their order here has to
// match the rows of Cases.
struct Case {
    const char *what;
    // A reference, so a row names a profile without copying it; the profile must outlive the table
    // and the copies gtest makes of its rows.
    const PanelProfile &profile;
    int W, H;
    // Touched pixels on the W by H screen, whereas current and expected are in raw panel units:
    // touches at 52 and 985 of 1024 pixels give 1 and 1023 on a 10-bit panel.
    int minx, maxx, miny, maxy;
    // Empty means no calibration in effect. On a 10-bit panel that must equal 0 to 1023 in both
    // axes: the identity row expects the same {1, 1023, 15, 1023}.
    std::optional<CalibrationRange> current;
    // The minimum is bounded only from below and the maximum only from above. An inverted row
    // therefore keeps INT_MAX as minimum and INT_MIN as maximum, while the same extremes the right
    // way round come out as 0 and 1023.
    CalibrationRange expected;
};

// clang-format off
const Case Cases[] = {
    {"no data file", PROFILE_10BIT, 1024, 768, 52, 985, 49, 742, std::nullopt, {1, 1023, 15, 1023}},
    {"composed with the calibration in effect", PROFILE_10BIT, 1024, 768, 52, 985, 49, 742, CalibrationRange{40, 990, 60, 980}, {41, 1000, 73, 993}},
    {"identity calibration equals no file", PROFILE_10BIT, 1024, 768, 52, 985, 49, 742, CalibrationRange{0, 1023, 0, 1023}, {1, 1023, 15, 1023}},
    {"touches on the acceptance bounds", PROFILE_10BIT, 1024, 768, 256, 768, 192, 576, std::nullopt, {228, 794, 228, 794}},
    {"12-bit panel", PROFILE_12BIT, 1024, 768, 77, 947, 58, 709, std::nullopt, {9, 4085, 11, 4078}},
    {"12-bit panel composed", PROFILE_12BIT, 1280, 1024, 77, 1200, 60, 960, CalibrationRange{100, 4000, 200, 3900}, {40, 4049, 137, 3947}},
    // An inverted panel: minimum above maximum is kept, only the outer bounds limit.
    {"inverted calibration in effect", PROFILE_10BIT, 1024, 768, 52, 985, 49, 742, CalibrationRange{990, 40, 980, 60}, {988, 29, 966, 46}},
    {"edges beyond the panel are limited", PROFILE_10BIT, 1024, 768, 10, 1000, 10, 760, std::nullopt, {0, 1023, 0, 1023}},
    {"a value between -1 and 0 truncates to 0", PROFILE_10BIT, 1024, 768, 39, 769, 49, 742, std::nullopt, {0, 807, 15, 1023}},
    {"huge inverted range saturates instead of overflowing", PROFILE_10BIT, 1024, 768, 0, 1000, 49, 742, CalibrationRange{INT_MAX, INT_MIN, 0, 1023}, {INT_MAX, INT_MIN, 15, 1023}},
    {"huge range saturates, then is limited", PROFILE_10BIT, 1024, 768, 0, 1000, 49, 742, CalibrationRange{INT_MIN, INT_MAX, 0, 1023}, {0, 1023, 15, 1023}},
    {"huge inverted range in y saturates", PROFILE_10BIT, 1024, 768, 52, 985, 0, 767, CalibrationRange{0, 1023, INT_MAX, INT_MIN}, {1, 1023, INT_MAX, INT_MIN}},
    {"10-bit on 1280 by 1024", PROFILE_10BIT, 1280, 1024, 62, 1217, 50, 973, std::nullopt, {0, 1022, 0, 1022}},
    {"12-bit on 800 by 600", PROFILE_12BIT, 800, 600, 59, 741, 44, 556, std::nullopt, {2, 4092, 0, 4094}},
    // Found by searching: multiplying before dividing decides which way a
    // truncation falls (maxy 1023, miny 273); dividing first gives one unit less.
    {"multiply first, then divide (10-bit)", PROFILE_10BIT, 1920, 1080, 37, 1597, 107, 1030, std::nullopt, {0, 895, 53, 1023}},
    {"multiply first, then divide (12-bit)", PROFILE_12BIT, 800, 600, 165, 794, 80, 546, std::nullopt, {568, 4095, 273, 3999}},
    // Each of the four conversions on its own: dividing first moves a
    // truncation in these, and only in its own line's.
    {"multiply first, then divide: the left touch", PROFILE_10BIT, 1068, 402, 194, 913, 69, 316, CalibrationRange{54, 977, 142, 925}, {188, 876, 250, 783}},
    {"multiply first, then divide: the right touch", PROFILE_12BIT, 1240, 1407, 261, 960, 109, 1181, CalibrationRange{105, 4011, 187, 4093}, {738, 3318, 234, 3721}},
    {"multiply first, then divide: the top touch", PROFILE_12BIT, 2371, 1106, 388, 2023, 80, 1012, CalibrationRange{49, 3928, 101, 4054}, {454, 3588, 100, 4003}},
};
// clang-format on

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.what;
}

// Holds no state: the row arrives through GetParam, and PrintTo gives gtest its text to show
// instead of its bytes.
class CalibrationRangeTest : public ::testing::TestWithParam<Case> {};

TEST_P(CalibrationRangeTest, GivesTheRawReadingsAtTheScreenEdges) {
    const Case &c = GetParam();
    // The optional becomes a nullable pointer into the parameter itself, which outlives the call.
    CalibrationRange got = ComputeCalibration(c.profile, c.W, c.H, c.minx, c.maxx, c.miny, c.maxy,
                                              c.current ? &*c.current : nullptr);
    // EXPECT rather than ASSERT, so that a failing row shows all the values that are off, not just
    // the first.
    EXPECT_EQ(got.minx, c.expected.minx) << c.what;
    EXPECT_EQ(got.maxx, c.expected.maxx) << c.what;
    EXPECT_EQ(got.miny, c.expected.miny) << c.what;
    EXPECT_EQ(got.maxy, c.expected.maxy) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, CalibrationRangeTest, ::testing::ValuesIn(Cases));

// A calibration of a panel that covers the screen spans at least an eighth
// of the panel's range in each axis; either way round.
TEST(RangeTooNarrowTest, RefusesRangesNarrowerThanAnEighthOfThePanel) {
    // clang-format off
    const struct {
        const char *what;
        const PanelProfile &profile;
        // Width is the distance between the ends whatever their order: 628 to 500 is 128. A 10-bit
        // panel has 1024 readings, so the limit is 1024 / 8 = 128; with 12 bits it is 4096 / 8 =
        // 512. INT_MIN to INT_MAX spans 4294967295, where a subtraction in int would overflow.
        CalibrationRange range;
        // One narrow axis is enough: {40, 990, 500, 500} is refused although x spans 950.
        bool tooNarrow;
    } cases[] = {
        {"a real calibration", PROFILE_10BIT, {41, 1000, 73, 993}, false},
        {"empty in x", PROFILE_10BIT, {500, 500, 60, 980}, true},
        {"empty in y only", PROFILE_10BIT, {40, 990, 500, 500}, true},
        {"one unit wide", PROFILE_10BIT, {500, 501, 500, 501}, true},
        {"127 units, 10-bit", PROFILE_10BIT, {0, 127, 0, 1023}, true},
        {"128 units, 10-bit", PROFILE_10BIT, {0, 128, 0, 1023}, false},
        {"127 units in y, 10-bit", PROFILE_10BIT, {0, 1023, 300, 427}, true},
        {"128 units inverted", PROFILE_10BIT, {628, 500, 0, 1023}, false},
        {"127 units inverted", PROFILE_10BIT, {627, 500, 0, 1023}, true},
        {"511 units, 12-bit", PROFILE_12BIT, {0, 511, 0, 4095}, true},
        {"512 units, 12-bit", PROFILE_12BIT, {0, 4095, 1000, 1512}, false},
        {"the width of int's whole range", PROFILE_10BIT, {INT_MIN, INT_MAX, 0, 1023}, false},
        {"next to INT_MIN", PROFILE_10BIT, {INT_MIN, INT_MIN + 1, 0, 1023}, true},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(RangeTooNarrow(c.profile, c.range), c.tooNarrow) << c.what;
}

// C++ leaves converting a double outside int's range undefined, so the limits must be tested
// before the cast. They apply to the truncated value: 2147483647.9 still truncates to INT_MAX,
// while 2147483648.0 is one too large and saturates to the same result.
TEST(TruncateToIntTest, TruncatesTowardZeroAndSaturates) {
    const struct {
        double value;
        int expected;
    } cases[] = {{1.9, 1},
                 {-1.9, -1},
                 {-0.5, 0},
                 {2147483647.9, INT_MAX},
                 {2147483648.0, INT_MAX},
                 {1e300, INT_MAX},
                 {-2147483648.9, INT_MIN},
                 {-2147483649.0, INT_MIN},
                 {-1e300, INT_MIN}};
    for (const auto &c : cases)
        EXPECT_EQ(TruncateToInt(c.value), c.expected) << c.value;
}

} // namespace
