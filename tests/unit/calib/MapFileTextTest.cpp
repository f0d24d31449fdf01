/*
 * Checks the text form of a map of six numbers: what the parser takes and refuses, that written
 * text reads back, and where a map counts as too far from any panel's. The numbers a b c d e f
 * take (x, y), in fractions of the area, to (ax + by + c, dx + ey + f). The bounds are a question
 * of their own: the round trip includes a map with a factor of 1e7, which reading and writing must
 * both carry.
 */
#include "calib/MapFileText.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// Hands over the length as well as the pointer, so a NUL inside the text reaches the parser
// instead of ending the text early.
std::optional<MapNumbers> Parse(const std::string &text) {
    return ParseMapText(text.data(), text.size());
}

TEST(MapFileTextTest, ReadsSixFiniteNumbersAndNothingAfterThem) {
    // clang-format off
    const struct {
        const char *what;
        // A std::string, so that a row can hold a NUL; that row gives its 13 bytes explicitly, as
        // construction from the bare literal would stop at the NUL.
        std::string text;
        // nullopt means the text must be refused as a whole, even where its first six numbers are
        // good, as in "seven".
        std::optional<MapNumbers> expected;
    } cases[] = {
        {"as written", "1 0 0 0 1 0\n", MapNumbers{1, 0, 0, 0, 1, 0}},
        {"any white space", " \t1.5\n-0.25\r\n+3e-2\v0\f1 -0.5 ", MapNumbers{1.5, -0.25, 0.03, 0, 1, -0.5}},
        {"no line break", "0 1 0 1 0 0", MapNumbers{0, 1, 0, 1, 0, 0}},
        {"five", "1 0 0 0 1\n", std::nullopt},
        {"seven", "1 0 0 0 1 0 0\n", std::nullopt},
        {"a word after them", "1 0 0 0 1 0 zero\n", std::nullopt},
        {"a number run into a word", "1 0 0 0 1 0x\n", std::nullopt},
        {"hexadecimal", "0x1 0 0 0 1 0\n", std::nullopt},
        {"not a number", "nan 0 0 0 1 0\n", std::nullopt},
        {"infinite", "inf 0 0 0 1 0\n", std::nullopt},
        {"too large for a double", "1e999 0 0 0 1 0\n", std::nullopt},
        {"commas", "1,0,0,0,1,0\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"a NUL inside", std::string("1 0 0\0 0 1 0\n", 13), std::nullopt},
        {"longer than a file of six numbers can be", std::string(600, ' ') + "1 0 0 0 1 0", std::nullopt},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<MapNumbers> got = Parse(c.text);
        // An ASSERT ends the whole test, so rows after a failing one are not tried; it also
        // guarantees that `expected` holds numbers wherever `got` does.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        for (int i = 0; got && i < 6; ++i) {
            EXPECT_DOUBLE_EQ((*got)[i], (*c.expected)[i]) << i;
        }
    }
}

// What is written reads back as the same numbers, to the nine digits the X
// server's matrix keeps, on one line.
TEST(MapFileTextTest, WhatIsWrittenReadsBack) {
    // Between them the rows have negative, tiny and large numbers, and more digits than the nine
    // that are kept.
    const MapNumbers maps[] = {{1, 0, 0, 0, 1, 0},
                               {0, 1.0123456789, -0.05, 1.02, 0, -0.0100000001},
                               {-1.11077966, 0.002, 1.0553898305, 0.0003, -0.9876, 0.99},
                               {1e-7, -63.5, 7.99999999, 0.125, 1e7, -7.5}};
    for (const MapNumbers &map : maps) {
        char text[MapTextSize];
        const std::size_t length = FormatMapText(map, text);
        // Must hold before the next line, where a length of 0 would index in front of the buffer.
        ASSERT_GT(length, 0u);
        EXPECT_EQ(text[length - 1], '\n');
        // The first line break found is also the last character, so there is exactly one.
        EXPECT_EQ(std::string(text, length).find('\n'), length - 1);
        const std::optional<MapNumbers> read = ParseMapText(text, length);
        ASSERT_TRUE(read) << text;
        // The allowance is absolute near zero and relative for large numbers: about 2e-8 for
        // 1.0123456789, whose rounding to 1.01234568 is off by about 1e-9, and about 0.1 for 1e7.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR((*read)[i], map[i], 1e-8 * (1 + std::abs(map[i]))) << text;
    }
}

// A map is refused where it folds the area to a line or nearly, blows it
// up more than 64 times, or moves its centre 8 times its size away; every
// map a real panel needs is far inside those bounds.
TEST(MapFileTextTest, AMapTooFarFromAnyPanelsIsTold) {
    // clang-format off
    const struct {
        const char *what;
        // The area is scaled by |ae - bd|: 0.125 * 0.124 = 0.0155 is under 1/64 = 0.015625, and
        // 0.125 * 0.126 = 0.01575 is over it; 8 * 8.01 = 64.08 is too much, 8 * 7.99 = 63.92 is
        // not. Swapped axes give -1, so the sign must not count. The offset of -3.5 keeps the
        // centre of the blown-up rows in place (8 * 0.5 - 3.5 = 0.5), leaving the scale alone to
        // decide.
        MapNumbers map;
        bool tooFar;
    } cases[] = {
        {"the identity", {1, 0, 0, 0, 1, 0}, false},
        {"swapped axes", {0, 1, 0, 1, 0, 0}, false},
        {"both axes inverted", {-1, 0, 1, 0, -1, 1}, false},
        {"askew and shifted", {1.02, 0.02, -0.03, 0, 0.97, 0.04}, false},
        {"a panel smaller than its screen", {1.2, 0, -0.1, 0, 1.2, -0.1}, false},
        {"all zero", {0, 0, 0, 0, 0, 0}, true},
        {"folded onto a line", {1, 1, 0, 1, 1, 0}, true},
        {"a 64th of the area, just", {0.125, 0, 0, 0, 0.124, 0}, true},
        {"a bit more than a 64th", {0.125, 0, 0.4, 0, 0.126, 0.4}, false},
        {"blown up 64 times, just", {8, 0, -3.5, 0, 8.01, -3.5}, true},
        {"blown up a bit less", {8, 0, -3.5, 0, 7.99, -3.5}, false},
        {"its centre 8 widths right", {1, 0, 8, 0, 1, 0}, true},
        {"its centre nearly 8 widths right", {1, 0, 7.99, 0, 1, 0}, false},
        {"its centre 8 heights up", {1, 0, 0, 0, 1, -8}, true},
        {"its centre nearly 8 heights up", {1, 0, 0, 0, 1, -7.99}, false},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(MapTooFar(c.map), c.tooFar) << c.what;
}

} // namespace
