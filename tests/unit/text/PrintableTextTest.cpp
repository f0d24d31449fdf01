/*
 * Runs PrintableText over two tables, one for which bytes become escapes and one for where a long
 * text is cut. The result is a Printable whose text is an array of fixed size, so the second table
 * first finds the terminator within that array and only then compares. Each row's label is printed
 * when its check fails.
 */
#include "text/PrintableText.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(PrintableTextTest, ControlCharactersAreWrittenAsEscapes) {
    // clang-format off
    const struct {
        const char *what;
        // The CSI row splits its literal before "2J" because a hex escape takes in the hex digits
        // that follow it, so the 2 would otherwise become part of the escape.
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain", "eGalax Inc. USB TouchController", "eGalax Inc. USB TouchController"},
        {"UTF-8 stays", "Écran tactile \xe2\x80\x93 USB", "Écran tactile \xe2\x80\x93 USB"},
        {"escape sequence", "Panel\x1b[2J\x1b]0;title\x07", "Panel\\x1b[2J\\x1b]0;title\\x07"},
        {"line break and tab", "a\nb\tc\r", "a\\x0ab\\x09c\\x0d"},
        {"delete", "a\x7f", "a\\x7f"},
        {"C1 control in UTF-8 (CSI)", "a\xc2\x9b" "2J", "a\\xc2\\x9b2J"},
        {"the first C1 control", "a\xc2\x80", "a\\xc2\\x80"},
        {"the last C1 control", "a\xc2\x9f", "a\\xc2\\x9f"},
        {"a C2 that is no control", "\xc2\xa9 2026", "\xc2\xa9 2026"},
        {"empty", "", ""},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(std::string(PrintableText(c.text.c_str()).text), c.shown) << c.what;
}

// Cut where the next piece would leave no room for "..." and the
// terminator, never inside an escape, and never beyond the buffer.
TEST(PrintableTextTest, ATooLongNameIsCutWithAnEllipsis) {
    // A C1 control becomes 8 characters, so 127 of them make 1016; one more would reach 1024, past
    // the 1020 that leave room for the ellipsis. One-byte controls become 4 characters and fill
    // the 1020 exactly, 255 times.
    std::string repeated;
    for (int i = 0; i < 127; ++i)
        repeated += "\\xc2\\x9f";
    // clang-format off
    const struct {
        const char *what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"as long as there is room", std::string(1020, 'a'), std::string(1020, 'a')},
        {"one more", std::string(1021, 'a'), std::string(1020, 'a') + "..."},
        {"much longer", std::string(5000, 'a'), std::string(1020, 'a') + "..."},
        {"escapes", std::string(5000, '\x01'), [] { std::string s; for (int i = 0; i < 255; ++i) s += "\\x01"; return s + "..."; }()},
        {"C1 escapes", [] { std::string s; for (int i = 0; i < 1000; ++i) s += "\xc2\x9f"; return s; }(), repeated + "..."},
    };
    // clang-format on
    for (const auto &c : cases) {
        const Printable shown = PrintableText(c.text.c_str());
        // The bounded length equals the array size when no terminator is found, and the assertion
        // then stops the test before a string is built.
        const std::size_t length = strnlen(shown.text, sizeof shown.text);
        ASSERT_LT(length, sizeof shown.text) << c.what << ": not terminated";
        EXPECT_EQ(std::string(shown.text, length), c.shown) << c.what;
    }
}

} // namespace
