/*
 * Checks the desktop entry FormatWatcherEntry makes from a command's words, looking only at its
 * Exec line. ExecLine formats the entry and cuts that value out; the table of cases compares it
 * with the expected quoting, and the separate tests cover the reserved characters and the words
 * that must be refused.
 */
#include "zelcal/DesktopEntryText.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Returns the Exec value, or "" if the entry was refused; `fits` tells the two apart. The vector
// is taken by value because a closing null is added to it.
std::string ExecLine(std::vector<const char *> words, bool *fits = nullptr) {
    words.push_back(nullptr);
    char text[1024];
    const bool ok = FormatWatcherEntry(words.data(), text, sizeof text);
    if (fits)
        *fits = ok;
    if (!ok)
        return "";
    const std::string entry = text;
    const std::size_t at = entry.find("\nExec=");
    // "\nExec=" is 6 characters, so the value starts at `at` + 6. The search for its end starts at
    // `at` + 1 to pass over the newline found at `at`: with that at 100 and the next at 130, the
    // value is the 24 characters from 106.
    return entry.substr(at + 6, entry.find('\n', at + 1) - at - 6);
}

struct Case {
    const char *what;
    std::vector<const char *> words;
    // The literals double each backslash once more. One backslash in a word becomes two by
    // argument quoting and four by string escaping, which takes eight in the source.
    const char *exec;
};

// The Exec value as a desktop file holds it: a string's escapes first
// (\\ for one backslash), then the quoting of arguments.
const Case Cases[] = {
    {"plain words stay bare",
     {"/usr/bin/zelcal-apply", "--watch", "zelcalpu"},
     "/usr/bin/zelcal-apply --watch zelcalpu"},
    {"a name with a space is quoted",
     {"/usr/bin/zelcal-apply", "--watch", "--device", "Kiosk Touch", "zelcalpu"},
     "/usr/bin/zelcal-apply --watch --device \"Kiosk Touch\" zelcalpu"},
    {"a per cent sign is no field code",
     {"/opt/z%d/zelcal-apply", "zelcals"},
     "/opt/z%%d/zelcal-apply zelcals"},
    {"a double quote, a dollar and a backquote are escaped within quotes",
     {"zelcal-apply", "--device", "A\"B$C`D", "zelcals"},
     "zelcal-apply --device \"A\\\\\"B\\\\$C\\\\`D\" zelcals"},
    {"a backslash takes four",
     {"zelcal-apply", "--device", "A\\B", "zelcals"},
     "zelcal-apply --device \"A\\\\\\\\B\" zelcals"},
    {"an empty word is kept as an empty argument",
     {"zelcal-apply", "--output", "", "zelcals"},
     "zelcal-apply --output \"\" zelcals"},
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.what;
}

class DesktopEntryTextTest : public testing::TestWithParam<Case> {};

TEST_P(DesktopEntryTextTest, QuotesEachWordAsTheFormatWants) {
    EXPECT_EQ(ExecLine(GetParam().words), GetParam().exec);
}

INSTANTIATE_TEST_SUITE_P(Words, DesktopEntryTextTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case> &info) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // so "a backslash takes four" becomes a_backslash_takes_four. Two
                             // descriptions that differ only in punctuation would clash.
                             std::string name;
                             for (const char *c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Every character the format reserves puts a word in quotes, alone as it
// may stand in a panel's name: an apostrophe bare would open a quote that
// never ends.
TEST(DesktopEntryText, EachReservedCharacterQuotesTheWord) {
    for (const std::string word :
         {"Jo's", "a>b", "a<b", "~a", "a|b", "a&b", "a;b", "a*b", "a?b", "#a", "(a)"}) {
        // None of these characters takes a backslash inside the quotes, so the word is expected
        // back unchanged between them.
        const std::string exec = ExecLine({"zelcal-apply", "--device", word.c_str(), "zelcals"});
        EXPECT_EQ(exec, "zelcal-apply --device \"" + word + "\" zelcals") << word;
    }
}

TEST(DesktopEntryText, ALineBreakInAWordMakesNoEntry) {
    bool fits = true;
    ExecLine({"zelcal-apply", "--device", "Two\nLines", "zelcals"}, &fits);
    EXPECT_FALSE(fits);
}

TEST(DesktopEntryText, AnEntryTooLongForTheBufferIsRefused) {
    // 2000 characters cannot fit the 1024 bytes ExecLine provides, whatever else the entry holds.
    const std::string longName(2000, 'x');
    bool fits = true;
    ExecLine({"zelcal-apply", "--device", longName.c_str(), "zelcals"}, &fits);
    EXPECT_FALSE(fits);
}

} // namespace
