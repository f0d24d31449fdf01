#include "text/PrintableText.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(PrintableTextTest, ControlCharactersAreWrittenAsEscapes) {
    // clang-format off
    const struct {
        const char *what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain", "eGalax Inc. USB TouchController", "eGalax Inc. USB TouchController"},
        {"UTF-8 stays", "Écran tactile \xe2\x80\x93 USB", "Écran tactile \xe2\x80\x93 USB"},
        {"escape sequence", "Panel\x1b[2J\x1b]0;title\x07", "Panel\\x1b[2J\\x1b]0;title\\x07"},
        {"line break and tab", "a\nb\tc\r", "a\\x0ab\\x09c\\x0d"},
        {"delete", "a\x7f", "a\\x7f"},
        {"C1 control in UTF-8 (CSI)", "a\xc2\x9b" "2J", "a\\xc2\\x9b2J"},
        {"a C2 that is no control", "\xc2\xa9 2026", "\xc2\xa9 2026"},
        {"empty", "", ""},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(std::string(PrintableText(c.text.c_str()).text), c.shown) << c.what;
}

TEST(PrintableTextTest, ATooLongNameIsCutWithAnEllipsis) {
    std::string name(5000, '\x01');
    std::string shown = PrintableText(name.c_str()).text;
    EXPECT_LT(shown.size(), sizeof(Printable::text));
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_EQ(shown.substr(0, 8), "\\x01\\x01");
}

} // namespace
