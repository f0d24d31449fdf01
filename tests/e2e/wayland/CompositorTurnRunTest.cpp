#include "SwayFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int CalibratedBound = 2;
// A worn panel's real readings at the output's edges, of 0 to 4095.
const TrueRange Worn{240, 3920, 120, 4040};
const TrueRange Exact{0, 4096, 0, 4096};
const char *const OldCalibration = "40 990 60 980 0";

using CompositorTurnRunTest = SwayFixture;

std::string RuleMatrixIn(const std::string &rule) {
    const std::string key = "LIBINPUT_CALIBRATION_MATRIX}=\"";
    const std::size_t at = rule.find(key);
    if (at == std::string::npos)
        return "";
    return rule.substr(at + key.size(), rule.find('"', at + key.size()) - at - key.size());
}

// Under sway, zelcal-apply --udev tells its compositor by itself (sway
// started its Xwayland) and makes the rule for one that turns the touch
// with its output: the same rule as --compositor sway gives, and not the
// one for a compositor that leaves the touch unturned.
TEST_F(CompositorTurnRunTest, TheSessionsCompositorIsToldApart) {
    UseSway({{1024, 768}});
    if (HasFatalFailure())
        return;
    Sway({"output", "HEADLESS-1", "transform", "90"});
    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    std::string rules[3], said[3];
    const std::vector<std::string> told[3] = {
        {}, {"--compositor", "sway"}, {"--compositor", "cage"}};
    for (int i = 0; i < 3; ++i) {
        std::vector<std::string> arguments = {"--udev", "--print-config"};
        arguments.insert(arguments.end(), told[i].begin(), told[i].end());
        arguments.push_back("zelcalpu");
        const ApplyRun printed = ApplyOnXwayland(arguments);
        ASSERT_TRUE(printed.end && printed.end->exited);
        ASSERT_EQ(printed.end->status, 0) << printed.err;
        rules[i] = RuleMatrixIn(printed.out);
        said[i] = printed.out;
        ASSERT_FALSE(rules[i].empty()) << printed.out;
    }
    EXPECT_EQ(rules[0], rules[1]);
    EXPECT_NE(rules[0], rules[2]);
    EXPECT_NE(said[0].find("For sway, which maps the\n# panel onto its output and turns the "
                           "touches with it"),
              std::string::npos)
        << said[0];
    EXPECT_NE(said[2].find("For cage, which leaves the\n"), std::string::npos) << said[2];
    const ApplyRun refused = ApplyOnXwayland({"--udev", "--compositor", "weston", "zelcalpu"});
    ASSERT_TRUE(refused.end && refused.end->exited);
    EXPECT_EQ(refused.end->status, 2);
    EXPECT_NE(refused.err.find("option '--compositor' needs one of sway, labwc, wayfire, niri, "
                               "cage, mutter, kwin, not 'weston'"),
              std::string::npos)
        << refused.err;
}

class UnturnedTouchRunTest : public SwayFixture,
                             public ::testing::WithParamInterface<const SwayTransform *> {};

// Where the compositor leaves the touch as libinput gives it, as labwc,
// wayfire and cage do (and sway with the panel mapped onto no output), the
// rule the table gives carries the monitor's turn: the whole job on a
// turned output lands under the finger.
TEST_P(UnturnedTouchRunTest, TheRuleCarriesTheTurnWhereTheCompositorMakesNone) {
    const SwayTransform &transform = *GetParam();
    UseSway({{1024, 768}});
    if (HasFatalFailure())
        return;
    Sway({"output", "HEADLESS-1", "transform", transform.name});
    const ScreenArea area = OutputArea(1);
    ASSERT_GT(area.width, 0);
    // Unmapped, sway does not turn the touch: a panel that reads true lands
    // off with no matrix at all.
    ASSERT_GT(WorstLanding(area, transform, Exact, "a true panel, no rule"), CalibratedBound)
        << "sway turned the touch of a panel mapped onto no output";

    const std::vector<std::string> told = {"--compositor", "labwc"};
    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    FingerOn(area, transform, Worn);
    ApplyRule("zelcalpu", told);
    if (HasFatalFailure())
        return;
    CalibrateOnXwayland(PROFILE_10BIT, area, transform, Worn);
    if (HasFatalFailure())
        return;
    ApplyRule("zelcalpu", told);
    if (HasFatalFailure())
        return;
    EXPECT_LE(WorstLanding(area, transform, Worn, "calibrated"), CalibratedBound);
}

std::string TransformName(const ::testing::TestParamInfo<const SwayTransform *> &info) {
    std::string name = info.param->name;
    for (char &c : name)
        if (c == '-')
            c = '_';
    return "turned_" + name;
}

INSTANTIATE_TEST_SUITE_P(Turns, UnturnedTouchRunTest,
                         ::testing::Values(&Transforms[1], &Transforms[2], &Transforms[3],
                                           &Transforms[4], &Transforms[5], &Transforms[6],
                                           &Transforms[7]),
                         TransformName);

} // namespace
