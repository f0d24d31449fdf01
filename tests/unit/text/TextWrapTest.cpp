/*
 * Checks how WrapText breaks a text into lines of a given pixel width. The one parameterised test
 * runs each Case with Monospaced as the measuring function, so the expected lines follow from
 * counting bytes.
 */
#include "text/TextWrap.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Every byte 10 pixels wide.
int Monospaced(const char *, int length, void *) {
    // "touch the cross" is 15 bytes, so 150 pixels: it fits a width of 150 and has to break at
    // 149.
    return 10 * length;
}

struct Case {
    const char *what;
    std::string text;
    int width;
    // The line limit handed to WrapText; no case may go above 8, the number of rows `lines` has in
    // the test.
    int most;
    std::vector<std::string> lines;
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.what;
}

class TextWrapTest : public testing::TestWithParam<Case> {};

TEST_P(TextWrapTest, FillsEachLineWithTheWholeWordsThatFit) {
    const Case &c = GetParam();
    char lines[8][WrappedLineSize];
    const int count = WrapText(c.text.c_str(), c.width, Monospaced, nullptr, lines, c.most);
    // Rows past `count` are never read, so the empty text passes only with a count of 0.
    EXPECT_EQ(std::vector<std::string>(lines, lines + count), c.lines);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, TextWrapTest, testing::Values(
    Case{"all on one line", "touch the cross", 150, 8, {"touch the cross"}},
    Case{"exactly the width", "touch the cross", 150, 8, {"touch the cross"}},
    Case{"a pixel short: the last word goes down", "touch the cross", 149, 8, {"touch the", "cross"}},
    Case{"spaces between lines dropped", "one   two  three", 50, 8, {"one", "two", "three"}},
    Case{"leading spaces dropped", "   one two", 70, 8, {"one two"}},
    Case{"a word wider than the width alone on its line", "a unimaginably long", 60, 8, {"a", "unimaginably", "long"}},
    Case{"no more lines than asked for", "a b c d e", 10, 3, {"a", "b", "c"}},
    Case{"nothing", "", 100, 8, {}},
    Case{"a word longer than a line is cut", std::string(300, 'x'), 10, 8,
         {std::string(255, 'x'), std::string(45, 'x')}}));
// clang-format on

} // namespace
