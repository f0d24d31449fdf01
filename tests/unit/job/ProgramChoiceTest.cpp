/*
 * Checks which of two programs FittingProgram picks for a panel, from the raw range the kernel
 * reports and from which programs already have a calibration. Each row of the table becomes a test
 * of its own, named after its description.
 */
#include "job/ProgramChoice.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

struct Case {
    const char *what;
    // When false, FittingProgram gets a null pointer in place of the range, so those rows leave
    // `range` empty.
    bool rangeRead;
    KernelAxisRange range;
    bool calibrated[2]; // zelcalpu's data file, zelcals'
    const char *program;
};

// clang-format off
const Case Cases[] = {
    {"a 10-bit panel",                           true,  {0, 1023, 0, 1023}, {false, false}, "zelcalpu"},
    {"a 10-bit panel, zelcals calibrated",       true,  {0, 1023, 0, 1023}, {false, true},  "zelcalpu"},
    {"a 12-bit panel",                           true,  {0, 4095, 0, 4095}, {false, false}, "zelcals"},
    {"a 12-bit panel, zelcalpu calibrated",      true,  {0, 4095, 0, 4095}, {true, false},  "zelcals"},
    {"10 bits in x only",                        true,  {0, 1023, 0, 4095}, {false, false}, "zelcals"},
    {"a range that does not start at 0",         true,  {1, 1023, 0, 1023}, {false, false}, "zelcals"},
    {"one bit short of 10",                      true,  {0, 1022, 0, 1023}, {false, false}, "zelcals"},
    {"a 15-bit panel",                           true,  {0, 32767, 0, 32767}, {false, false}, "zelcals"},
    {"unread, zelcalpu alone calibrated",        false, {},                 {true, false},  "zelcalpu"},
    {"unread, zelcals alone calibrated",         false, {},                 {false, true},  "zelcals"},
    {"unread, both calibrated",                  false, {},                 {true, true},   "zelcals"},
    {"unread, none calibrated",                  false, {},                 {false, false}, "zelcals"},
};
// clang-format on

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.what;
}

class ProgramChoiceTest : public testing::TestWithParam<Case> {};

// A range that was read decides alone: 0 to 1023 on both axes gives zelcalpu, and a start at 1 or
// an end at 1022 gives zelcals, whatever is calibrated. Unread, the data files decide: {true,
// false} gives zelcalpu, while both or none give zelcals.
TEST_P(ProgramChoiceTest, PicksTheProgramWhoseRangeThePanelReports) {
    const Case &c = GetParam();
    const PanelProfile &chosen = FittingProgram(c.rangeRead ? &c.range : nullptr, c.calibrated);
    EXPECT_STREQ(chosen.programName, c.program);
}

INSTANTIATE_TEST_SUITE_P(Panels, ProgramChoiceTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case> &info) {
                             std::string name;
                             // GoogleTest takes only letters, digits and underscores in a name, so
                             // "a 10-bit panel" becomes "a_10_bit_panel". Two descriptions that
                             // differ in punctuation alone would clash. The cast is needed because
                             // isalnum is undefined for negative char values.
                             for (const char *c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
