/*
 * Feeds settings files held in memory to the two readers and checks the globals they set.
 * ReadMessageSettings fills the message and font buffers, and ReadCheckSettings sets the check's
 * text. Those globals outlive a case, so each case first puts them into a known state.
 */
#include "settings/MessageSettings.h"
#include "harness/MemoryFile.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Case {
    const char *what;
    std::string file;
    std::string text;
    std::string font;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name for a parameter
// instead of its raw bytes.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.what;
}

// 300 characters, with fontword starting at index 255. The text keeps indices 0 to 253, the
// character at 254 is dropped, and the font word is taken from what is left of the same line.
const std::string Line300 = std::string(255, 'x') + "fontword" + std::string(37, 'y');
const std::string Line255 = std::string(255, 'z');
const std::string Line254 = std::string(254, 'w');
// Here the rest of the long line is only spaces, so the search for the font goes on into the next
// line.
const std::string Spaces300 = std::string(254, 'v') + std::string(46, ' ');

// The expected texts follow from taking at most 255 characters of the first line and dropping the
// last one taken, line break or not. So "Touch here" without a break loses its e, and 254
// characters plus a break survive whole.
const Case Cases[] = {
    {"text and font", "Touch the red cross\nfixed\n", "Touch the red cross", "fixed"},
    {"blank lines and spaces before the font", "Hello\n\n  \n \t  9x15  more words\nx\n", "Hello",
     "9x15"},
    {"first line without a line break", "Touch here", "Touch her", ""},
    {"empty file", "", "", ""},
    {"one line only", "Only text\n", "Only text", ""},
    {"first line of more than 254 characters", Line300 + "\nfixed\n", Line300.substr(0, 254),
     "fontword" + std::string(37, 'y')},
    {"long first line with only spaces left over", Spaces300 + "\nfixed\n",
     Spaces300.substr(0, 254), "fixed"},
    {"first line of exactly 255 characters", Line255 + "\nfixed\n", Line255.substr(0, 254),
     "fixed"},
    {"first line of 254 characters", Line254 + "\nfixed\n", Line254, "fixed"},
    {"CR LF line ends keep the carriage return", "Hello\r\nfixed\r\n", "Hello\r", "fixed"},
    {"first line is only a line break", "\nfixed\n", "", "fixed"},
    {"font word longer than its buffer is cut", "Text\n" + std::string(5000, 'f') + " next\n",
     "Text", std::string(255, 'f')},
};

class MessageSettingsTest : public ::testing::TestWithParam<Case> {};

TEST_P(MessageSettingsTest, TakesTheFirstLineAndTheNextWord) {
    const Case &c = GetParam();
    // Leftovers of an earlier, longer read must not show through.
    std::memset(Message_Name, 'q', sizeof Message_Name - 1);
    // The last byte is left out of the fill, so that a terminator there survives.
    std::memset(Message_Coad, 'q', sizeof Message_Coad - 1);

    std::FILE *file = OpenMemoryFile(c.file.data(), c.file.size());
    ASSERT_NE(file, nullptr);
    ReadMessageSettings(file);
    std::fclose(file);

    // The pointers must lead to the buffers even when the file is empty; the contents are compared
    // after that.
    EXPECT_EQ(displaymessage, Message_Name);
    EXPECT_EQ(displayFont, Message_Coad);
    EXPECT_EQ(std::string(displaymessage), c.text);
    EXPECT_EQ(std::string(displayFont), c.font);
}

INSTANTIATE_TEST_SUITE_P(Files, MessageSettingsTest, ::testing::ValuesIn(Cases));

// The check's text is the line after the font name's, which the
// calibration programs never read; without one, the check says its own.
TEST(CheckSettingsTest, TheLineAfterTheFontsIsTheChecksText) {
    const char *const Own = "Touch the cross to keep the new calibration";
    // clang-format off
    const struct {
        const char *what;
        std::string file;
        // A carriage return is dropped from this line, though the message's first line keeps it.
        // An empty third line counts as the check's line, so a text below it is not searched for.
        const char *check;
    } cases[] = {
        {"a line of its own", "Kreuz berühren\nfixed\nKreuz berühren, um sie zu behalten\n", "Kreuz berühren, um sie zu behalten"},
        {"more words after the font's", "Text\nfixed and more\nKeep it\n", "Keep it"},
        {"CR LF line ends", "Text\r\nfixed\r\nKeep it\r\n", "Keep it"},
        {"none", "Text\nfixed\n", Own},
        {"an empty one", "Text\nfixed\n\nKeep it\n", Own},
        {"no font either", "Text\n", Own},
    };
    // clang-format on
    for (const auto &c : cases) {
        // Set anew for each case: the rows that expect Own could otherwise see the text of the row
        // before.
        checkmessage = Own;
        std::FILE *file = OpenMemoryFile(c.file.data(), c.file.size());
        ASSERT_NE(file, nullptr);
        ReadCheckSettings(file);
        std::fclose(file);
        EXPECT_EQ(std::string(checkmessage), c.check) << c.what;
    }
}

} // namespace
