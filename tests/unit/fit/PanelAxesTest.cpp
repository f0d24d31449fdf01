/*
 * Runs hand-made calibration matrices through AxesOf and then AxesWords, and compares the text
 * that comes out word for word, so a reworded message needs its row in the table changed as well.
 */
#include "fit/PanelAxes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    // The larger terms of each row tell the axes: with 0.01 and 1.02 in the first, x follows the
    // panel's y, so the axes are swapped.
    TransformationMatrix calibration;
    // Empty for a panel that lies straight.
    const char *words;
};

// A calibration of each way a panel can lie, a little askew and scaled as
// real ones are.
const Case Cases[] = {
    {{{1.02, 0.01, -0.01, -0.02, 0.98, 0.01, 0, 0, 1}}, ""},
    {{{-1.01, 0.02, 1.0, 0.01, 0.99, 0, 0, 0, 1}}, "the touch panel was mirrored left to right"},
    {{{0.98, 0, 0, 0.02, -1.03, 1.0, 0, 0, 1}}, "the touch panel was mirrored top to bottom"},
    {{{-1, 0, 1, 0, -1, 1, 0, 0, 1}}, "the touch panel was upside down (turned half round)"},
    {{{0.01, 1.02, 0, 0.97, -0.02, 0, 0, 0, 1}},
     "the touch panel had its axes swapped (across read as up and down)"},
    {{{0, -1, 1, 1, 0, 0, 0, 0, 1}}, "the touch panel was turned a quarter round"},
    {{{0, 1, 0, -1, 0, 1, 0, 0, 1}}, "the touch panel was turned a quarter round"},
    {{{0, -1, 1, -1, 0, 1, 0, 0, 1}}, "the touch panel had its axes swapped and both reversed"},
};

TEST(PanelAxesTest, SaysHowThePanelLay) {
    // Made a std::string so that text is compared: two char pointers would be compared by address.
    for (const Case &c : Cases)
        EXPECT_EQ(std::string(AxesWords(AxesOf(c.calibration))), c.words)
            << c.calibration.m[0] << " " << c.calibration.m[1] << " " << c.calibration.m[3] << " "
            << c.calibration.m[4];
}

} // namespace
