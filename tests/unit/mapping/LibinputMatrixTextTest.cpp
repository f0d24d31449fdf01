/*
 * Checks the text form of a matrix in both directions, each test with its own inputs and no shared
 * state. Matrices go through FormatLibinputMatrix and must give an exact string or be refused;
 * strings go through ReadLibinputMatrix. The text holds the first two rows, so the matrix's last
 * three numbers never appear in it.
 */
#include "mapping/LibinputMatrixText.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

// Six numbers as libinput reads them: plain decimals, which its parser
// takes, where an exponent would make it throw the whole matrix away.
TEST(LibinputMatrixTextTest, PlainDecimalsThatReadBackAsTheNumbersMeant) {
    // clang-format off
    const struct {
        const char *what;
        TransformationMatrix matrix;
        // Nine significant digits are kept, so 123456789.25 loses its fraction, while 2.5e-7 is
        // written out as 0.00000025.
        const char *text; // nullptr: refused
    } cases[] = {
        {"no -0, no noise where a zero was meant", {{-0.0, 1e-17, 1, -1, 0.5, 2.5e-7, 0, 0, 1}}, "0 0 1 -1 0.5 0.00000025"},
        {"a wide range, 1 20001 1 20001 0", {{0.0512, 0, -0.00005, 0, 0.0512, -0.00005, 0, 0, 1}}, "0.0512 0 -0.00005 0 0.0512 -0.00005"},
        {"nine digits kept", {{1.0677789, 0, -0.0427528694, 0, 1.11304343, -0.0793478265, 0, 0, 1}}, "1.0677789 0 -0.0427528694 0 1.11304343 -0.0793478265"},
        {"large", {{123456789.25, 0, 0, 0, 1, 0, 0, 0, 1}}, "123456789 0 0 0 1 0"},
        {"too large to be a calibration", {{1e12, 0, 0, 0, 1, 0, 0, 0, 1}}, nullptr},
        {"not a number", {{std::nan(""), 0, 0, 0, 1, 0, 0, 0, 1}}, nullptr},
    };
    // clang-format on
    for (const auto &c : cases) {
        char text[LibinputMatrixSize];
        const bool written = FormatLibinputMatrix(c.matrix, text);
        EXPECT_EQ(written, c.text != nullptr) << c.what;
        if (written && c.text) {
            EXPECT_STREQ(text, c.text) << c.what;
            // An exponent's e would be found here, even in a row whose expected text had one by
            // mistake.
            EXPECT_EQ(std::string(text).find_first_not_of("0123456789-. "), std::string::npos);
        }
    }
}

// What libinput refuses is refused here too.
TEST(LibinputMatrixTextTest, ReadsOnlyWhatLibinputReads) {
    TransformationMatrix matrix;
    EXPECT_TRUE(ReadLibinputMatrix("1.05 0 -0.02 0 0.95 0.03", matrix));
    EXPECT_DOUBLE_EQ(matrix.m[2], -0.02);
    EXPECT_DOUBLE_EQ(matrix.m[5], 0.03);
    // Refused in turn: an exponent, five numbers, seven numbers and a hexadecimal number.
    EXPECT_FALSE(ReadLibinputMatrix("1 0 -5e-05 0 1 0", matrix));
    EXPECT_FALSE(ReadLibinputMatrix("1 0 0 0 1", matrix));
    EXPECT_FALSE(ReadLibinputMatrix("1 0 0 0 1 0 0", matrix));
    EXPECT_FALSE(ReadLibinputMatrix("0x1 0 0 0 1 0", matrix));
}

} // namespace
