/*
 * Checks, on text held in memory, what is needed to keep a touch panel's matrix in KDE's settings.
 * The first tests build the group header that names a device, the next turn six numbers into
 * busctl's arguments and read them back, and the last edit or read one entry of a configuration
 * text. The edit and read tests share one group and one key, so their case texts must spell that
 * header exactly. Neither a settings file nor a running KWin is needed.
 */
#include "confirm/KdeInputSettings.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The ids are hexadecimal text without a prefix, while the group holds them in decimal: "0eef" is
// 14*256 + 14*16 + 15 = 3823, and "0001" is 1. An empty id, as in the serial panel's case, counts
// as 0.
struct GroupCase {
    const char *vendor, *product, *name;
    const char *group; // nullptr: refused
};

// GoogleTest finds this by the argument's namespace, so it must stay beside the type. Without it a
// failing case would be shown as the raw bytes of its pointers.
void PrintTo(const GroupCase &c, std::ostream *os) {
    *os << "'" << c.name << "'";
}

class KWinDeviceGroupTest : public ::testing::TestWithParam<GroupCase> {};

// A name is refused when it is empty or holds a square bracket, a backslash, a line break or the
// delete character 0x7f. Quotes, an equals sign, a number sign and blanks pass through unchanged.
TEST_P(KWinDeviceGroupTest, NamesTheDevicesGroupWithDecimalIds) {
    const GroupCase &c = GetParam();
    // Starts empty so that the message below has a terminated string to print even when a refusal
    // leaves the buffer untouched.
    char group[KdeGroupSize] = "";
    ASSERT_EQ(KWinDeviceGroup(c.vendor, c.product, c.name, group), c.group != nullptr) << group;
    if (c.group) {
        EXPECT_STREQ(group, c.group);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Devices, KWinDeviceGroupTest, ::testing::Values(
    GroupCase{"0eef", "0001", "Zelcal USB Touchscreen", "[Libinput][3823][1][Zelcal USB Touchscreen]"},
    GroupCase{"1234", "5678", "Spike Mock Touchscreen", "[Libinput][4660][22136][Spike Mock Touchscreen]"},
    GroupCase{"ffff", "fffe", "Touch", "[Libinput][65535][65534][Touch]"},
    GroupCase{"", "", "Serial Touch Panel", "[Libinput][0][0][Serial Touch Panel]"},
    GroupCase{"0eef", "0001", "Touch = \"quoted\" #1", "[Libinput][3823][1][Touch = \"quoted\" #1]"},
    GroupCase{"0eef", "0001", "", nullptr},
    GroupCase{"0eef", "0001", "Touch]Panel", nullptr},
    GroupCase{"0eef", "0001", "Touch[2]", nullptr},
    GroupCase{"0eef", "0001", "Touch\\Panel", nullptr},
    GroupCase{"0eef", "0001", "Touch\nPanel", nullptr},
    GroupCase{"0eef", "0001", "Touch\x7fPanel", nullptr}));
// clang-format on

TEST(KWinDeviceGroup, ANameTooLongIsRefused) {
    char group[KdeGroupSize];
    // The name alone is as long as the whole buffer, so with the prefix and the terminator it
    // cannot fit, whatever KdeGroupSize is. The temporary string lives until the call has
    // returned, which keeps its pointer valid.
    EXPECT_FALSE(KWinDeviceGroup("0eef", "0001", std::string(KdeGroupSize, 'x').c_str(), group));
}

// Gives the words as strings of their own, because the static buffer is written again by the next
// call. The count is 18 for Doubles (the type, the length and 16 numbers) and 2 for Text (the type
// and one joined string).
std::vector<std::string> Words(KWinMatrixForm form, const double (&six)[6]) {
    static char words[KWinMatrixWordsMost][KWinMatrixTextSize];
    const int count = KWinMatrixWords(form, six, words);
    return std::vector<std::string>(words, words + count);
}

// What busctl is given to set the property: always the 16 of the 4 by 4
// matrix, row by row, never libinput's six alone (which aborts KWin 5.27).
TEST(KWinMatrixWords, SixteenRowByRowInEitherForm) {
    // Two rows of three: each row's third number stays in the third column and a 0 fills the
    // fourth. The rows become 0.9 0.1 0.05 0, then 0.2 0.8 0.03 0, then 0 0 1 0 and 0 0 0 1.
    const double six[6] = {0.9, 0.1, 0.05, 0.2, 0.8, 0.03};
    // busctl takes an array as its signature, "ad" for doubles, then the number of elements, then
    // each element as an argument of its own.
    EXPECT_EQ(Words(KWinMatrixForm::Doubles, six),
              (std::vector<std::string>{"ad", "16", "0.9", "0.1", "0.05", "0", "0.2", "0.8", "0.03",
                                        "0", "0", "0", "1", "0", "0", "0", "0", "1"}));
    // As a string the matrix is a single argument after the signature "s", so the numbers are
    // joined by commas without blanks.
    EXPECT_EQ(Words(KWinMatrixForm::Text, six),
              (std::vector<std::string>{"s", "0.9,0.1,0.05,0,0.2,0.8,0.03,0,0,0,1,0,0,0,0,1"}));
    // No "-0", no noise where arithmetic meant a zero, and the digits a
    // float holds.
    const double turned[6] = {-0.0, -1.0000000001, 1, 1e-17, -2e-12, 0.123456789012};
    // Nine significant digits are kept: 0.123456789012 ends at 0.123456789 and -1.0000000001
    // becomes -1. Both 1e-17 and -2e-12 come out as a plain 0, the second without its sign.
    EXPECT_EQ(Words(KWinMatrixForm::Doubles, turned),
              (std::vector<std::string>{"ad", "16", "0", "-1", "1", "0", "0", "0", "0.123456789",
                                        "0", "0", "0", "1", "0", "0", "0", "0", "1"}));
}

// What is written reads back as the same six, as each KWin gives it back:
// 5.27 row by row as busctl prints its array, 6.3 column by column.
TEST(KWinMatrixWords, WhatIsWrittenReadsBackTheSame) {
    const double six[6] = {1.02, -0.01, -0.03, 0.02, 1.05, 0.04};
    std::string printed;
    // Joined by blanks, the arguments look like busctl's own print of the property: "ad 16 1.02
    // -0.01 -0.03 0 0.02" and so on.
    for (const std::string &word : Words(KWinMatrixForm::Doubles, six))
        printed += (printed.empty() ? "" : " ") + word;
    double back[6];
    // Starts as the other form, so the check below fails if the call does not set it.
    KWinMatrixForm form = KWinMatrixForm::Text;
    ASSERT_TRUE(KWinCalibrationMatrix(printed.c_str(), back, &form)) << printed;
    EXPECT_EQ(form, KWinMatrixForm::Doubles);
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(back[i], six[i]) << i;

    // Plasma 6.3 reads the string row by row and gives it back transposed.
    const std::string written = Words(KWinMatrixForm::Text, six)[1];
    std::vector<std::string> numbers;
    // The bound includes the string's size so that the piece after the last comma is taken too.
    // That piece sets comma to the size, and the next start, one past it, ends the loop.
    for (std::size_t at = 0, comma; at <= written.size(); at = comma + 1) {
        comma = written.find(',', at);
        if (comma == std::string::npos)
            comma = written.size();
        numbers.push_back(written.substr(at, comma - at));
    }
    // Must hold before the loops below, which index up to numbers[15].
    ASSERT_EQ(numbers.size(), 16u);
    // busctl prints a string as its signature and then the text in double quotes, so the reader is
    // given the quotes as well.
    std::string transposed = "s \"";
    // With the columns outermost, the pieces are taken in the order 0, 4, 8, 12, 1, 5 and so on,
    // so the text begins 1.02,0.02,0,0. Read as rows, that would put 0.02 where -0.01 belongs; the
    // reader has to turn it back for this form.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            transposed += numbers[row * 4 + column] + (column == 3 && row == 3 ? "\"" : ",");
    ASSERT_TRUE(KWinCalibrationMatrix(transposed.c_str(), back, &form)) << transposed;
    EXPECT_EQ(form, KWinMatrixForm::Text);
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(back[i], six[i]) << i;
}

// The header line as it stands in the file, brackets included, and the same text the first group
// case expects for "0eef" and "0001".
constexpr const char *Group = "[Libinput][3823][1][Zelcal USB Touchscreen]";
constexpr const char *Key = "CalibrationMatrix";

struct EntryCase {
    const char *what;
    const char *text;
    const char *value; // nullptr: the entry taken out
    const char *after;
};

void PrintTo(const EntryCase &c, std::ostream *os) {
    *os << c.what;
}

class KdeEntryReplacedTest : public ::testing::TestWithParam<EntryCase> {};

// A missing group is appended after a blank line, or without one to an empty text. A missing key
// goes directly under its header, before the group's other keys. A replaced line is written anew,
// so blanks around the sign and a carriage return go, while the header keeps its own. Later
// duplicates of the key are dropped.
TEST_P(KdeEntryReplacedTest, ChangesTheOneEntryAndNoOtherLine) {
    const EntryCase &c = GetParam();
    char *out = nullptr;
    std::size_t length = 0;
    // True also means that nothing had to change, as when an entry is taken out of a text that
    // does not hold it.
    ASSERT_TRUE(KdeEntryReplaced(c.text, std::strlen(c.text), Group, Key, c.value, out, length));
    // Built from the length given back, so the bytes are compared to their very end, including a
    // last line that had no line break.
    EXPECT_EQ(std::string(out, length), c.after);
    // The result is handed over to the caller, who releases it with free, not delete.
    std::free(out);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, KdeEntryReplacedTest, ::testing::Values(
    EntryCase{"an empty file", "", "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1",
              "[Libinput][3823][1][Zelcal USB Touchscreen]\nCalibrationMatrix=1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\n"},
    EntryCase{"other groups, kept as they were",
              "[Mouse]\ncursorTheme=breeze_cursors\n\n[Libinput][1267][12608][ELAN Touchpad]\nNaturalScroll=true\n",
              "V",
              "[Mouse]\ncursorTheme=breeze_cursors\n\n[Libinput][1267][12608][ELAN Touchpad]\nNaturalScroll=true\n"
              "\n[Libinput][3823][1][Zelcal USB Touchscreen]\nCalibrationMatrix=V\n"},
    EntryCase{"a last line without its line break",
              "[Mouse]\ncursorSize=24", "V",
              "[Mouse]\ncursorSize=24\n\n[Libinput][3823][1][Zelcal USB Touchscreen]\nCalibrationMatrix=V\n"},
    EntryCase{"the group there, the key not",
              "[Libinput][3823][1][Zelcal USB Touchscreen]\nEnabled=true\nOrientation=0\n\n[Mouse]\nX=1\n", "V",
              "[Libinput][3823][1][Zelcal USB Touchscreen]\nCalibrationMatrix=V\nEnabled=true\nOrientation=0\n\n[Mouse]\nX=1\n"},
    EntryCase{"the key there, replaced where it stands",
              "# KDE\n[Libinput][3823][1][Zelcal USB Touchscreen]\nEnabled=true\nCalibrationMatrix=2,0,0,0,0,2,0,0,0,0,1,0,0,0,0,1\nOrientation=0\n",
              "V",
              "# KDE\n[Libinput][3823][1][Zelcal USB Touchscreen]\nEnabled=true\nCalibrationMatrix=V\nOrientation=0\n"},
    EntryCase{"the key with blanks around its sign",
              "[Libinput][3823][1][Zelcal USB Touchscreen]\n  CalibrationMatrix = old\n", "V",
              "[Libinput][3823][1][Zelcal USB Touchscreen]\nCalibrationMatrix=V\n"},
    EntryCase{"the header with blanks after it",
              "[Libinput][3823][1][Zelcal USB Touchscreen]  \r\nCalibrationMatrix=old\r\n", "V",
              "[Libinput][3823][1][Zelcal USB Touchscreen]  \r\nCalibrationMatrix=V\n"},
    EntryCase{"the key twice, the first replaced, the second gone",
              "[Libinput][3823][1][Zelcal USB Touchscreen]\nCalibrationMatrix=a\nX=1\nCalibrationMatrix=b\n", "V",
              "[Libinput][3823][1][Zelcal USB Touchscreen]\nCalibrationMatrix=V\nX=1\n"},
    EntryCase{"another panel's, left alone",
              "[Libinput][3823][2][Zelcal USB Touchscreen]\nCalibrationMatrix=other\n", "V",
              "[Libinput][3823][2][Zelcal USB Touchscreen]\nCalibrationMatrix=other\n"
              "\n[Libinput][3823][1][Zelcal USB Touchscreen]\nCalibrationMatrix=V\n"},
    EntryCase{"a key that only begins with the name",
              "[Libinput][3823][1][Zelcal USB Touchscreen]\nCalibrationMatrixOld=x\n", "V",
              "[Libinput][3823][1][Zelcal USB Touchscreen]\nCalibrationMatrix=V\nCalibrationMatrixOld=x\n"},
    EntryCase{"the header last, without its line break",
              "[Mouse]\nX=1\n[Libinput][3823][1][Zelcal USB Touchscreen]", "V",
              "[Mouse]\nX=1\n[Libinput][3823][1][Zelcal USB Touchscreen]\nCalibrationMatrix=V\n"},
    EntryCase{"the entry taken out, the rest kept",
              "[Libinput][3823][1][Zelcal USB Touchscreen]\nEnabled=true\nCalibrationMatrix=a\n\n[Mouse]\nX=1\n", nullptr,
              "[Libinput][3823][1][Zelcal USB Touchscreen]\nEnabled=true\n\n[Mouse]\nX=1\n"},
    EntryCase{"taken out where it is not, nothing changed",
              "[Mouse]\nX=1\n[Libinput][3823][2][Zelcal USB Touchscreen]\nCalibrationMatrix=b", nullptr,
              "[Mouse]\nX=1\n[Libinput][3823][2][Zelcal USB Touchscreen]\nCalibrationMatrix=b"},
    EntryCase{"taken out of an empty file", "", nullptr, ""}));
// clang-format on

struct ReadCase {
    const char *what;
    const char *text;
    const char *value; // nullptr: none
};

void PrintTo(const ReadCase &c, std::ostream *os) {
    *os << c.what;
}

class KdeEntryTest : public ::testing::TestWithParam<ReadCase> {};

// The key counts only between its own header and the next one: before any header, or after [Mouse]
// has begun, it is not found. Blanks around the key and the value, and a carriage return, are not
// part of the value.
TEST_P(KdeEntryTest, ReadsTheEntryOfTheGroup) {
    const ReadCase &c = GetParam();
    char value[256] = "";
    // The size goes along as the limit of what may be written. A wrong answer ends the test here,
    // before a value that was not read is compared.
    ASSERT_EQ(KdeEntry(c.text, Group, Key, value, sizeof value), c.value != nullptr) << value;
    if (c.value) {
        EXPECT_STREQ(value, c.value);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, KdeEntryTest, ::testing::Values(
    ReadCase{"there", "[Libinput][3823][1][Zelcal USB Touchscreen]\nCalibrationMatrix=1,0\n", "1,0"},
    ReadCase{"with blanks and a carriage return", "[Libinput][3823][1][Zelcal USB Touchscreen]\n CalibrationMatrix = 1,0 \r\n", "1,0"},
    ReadCase{"last, without a line break", "[Libinput][3823][1][Zelcal USB Touchscreen]\nCalibrationMatrix=7", "7"},
    ReadCase{"in another group", "[Libinput][3823][2][Zelcal USB Touchscreen]\nCalibrationMatrix=1,0\n", nullptr},
    ReadCase{"after the group ended", "[Libinput][3823][1][Zelcal USB Touchscreen]\nX=1\n[Mouse]\nCalibrationMatrix=1,0\n", nullptr},
    ReadCase{"no group", "CalibrationMatrix=1,0\n", nullptr},
    ReadCase{"an empty file", "", nullptr}));
// clang-format on

} // namespace
