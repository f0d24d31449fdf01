#include "ZelcalOnSway.h"

#include <ostream>

namespace {

// A panel of the kiosk, and how close its kept calibration lands.
struct CagePanel {
    const char *what;
    int max; // its raw range, 0 to max in both axes
    bool multiTouch;
    const PanelProfile *program; // the one zelcal chooses for it
    TrueRange worn;
    const char *oldCalibration; // "" on a kiosk never calibrated
    int bound;                  // px: a 10-bit panel's raw unit is more than a pixel
};

void PrintTo(const CagePanel &c, std::ostream *os) {
    *os << c.what;
}

class ZelcalOnCageTest : public ZelcalOnSway, public ::testing::WithParamInterface<CagePanel> {
  protected:
    void CageSession(const CagePanel &c) {
        panelModel.maxX = panelModel.maxY = c.max;
        panelModel.multiTouch = c.multiTouch;
        program = c.program;
        worn = c.worn;
        oldCalibration = c.oldCalibration;
        ZelcalOnSway::CageSession();
    }
};

// The whole job on cage, the kiosk compositor, as the session's user: one
// password; Xwayland's host list as it was before, during and after; the
// root part with no display. The session's first touch, a calibration
// cross's, is lost by cage: the cross waits, and the user's next touch is
// the one taken. cage takes no matrix at run time and no udevd runs here:
// the check's screen asks for the panel to be plugged in again, the
// terminal says it once (on a kiosk never calibrated, though the mapping
// assumed needed it too), and after the replug the words go and the
// crosses take the touches. Kept, the touches land within 2 px (3 px on a
// 10-bit panel).
TEST_P(ZelcalOnCageTest, TheWholeJobKeepsAWornPanel) {
    const CagePanel &c = GetParam();
    CageSession(c);
    if (HasFatalFailure())
        return;
    const std::set<std::string> hosts = AdmittedUsers(xw);
    bool replugAsked = false;
    const auto end = CalibrateAndKeep({}, &replugAsked, [&] {
        EXPECT_EQ(AdmittedUsers(xw), hosts);
        EXPECT_EQ(RootPartsDisplay(), "none") << Said();
    });
    ASSERT_TRUE(end && end->exited) << Said();
    EXPECT_EQ(end->status, 0) << Said();
    EXPECT_EQ(LostTouches(), 1) << "cage lost no touch of the session's: the test shows nothing";
    EXPECT_TRUE(replugAsked) << Said();
    EXPECT_EQ(StandardOutput(zelcal).rfind("zelcal: no udev daemon runs to take the rule now: "
                                           "unplug the panel and plug it in again\n"
                                           "zelcal: kept the new calibration: each touch landed "
                                           "within ",
                                           0),
              0u)
        << Said();
    EXPECT_TRUE(SaidTwice(StandardOutput(zelcal) + StandardError(zelcal)).empty()) << Said();
    EXPECT_EQ(PasswordPrompts(zelcal), 1) << Said();
    EXPECT_EQ(AdmittedUsers(xw), hosts);
    EXPECT_FALSE(ExistsOnSway(RunRule()));
    EXPECT_TRUE(ExistsOnSway(Rule()));
    EXPECT_NE(ReadWholeFile(Rule()), oldRule);
    EXPECT_LE(WorstLanding(area, Normal, worn, "kept"), c.bound);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Panels, ZelcalOnCageTest, ::testing::Values(
    CagePanel{"a 12-bit multi-touch panel, zelcals", 4095, true, &PROFILE_12BIT,
              {240, 3920, 120, 4040}, "160 3960 240 3920 0", 2},
    CagePanel{"a 10-bit single-touch panel, zelcalpu", 1023, false, &PROFILE_10BIT,
              {60, 980, 30, 1010}, "40 990 60 980 0", 3},
    CagePanel{"a 12-bit panel never calibrated", 4095, true, &PROFILE_12BIT,
              {240, 3920, 120, 4040}, "", 2}));
// clang-format on

} // namespace
