#include "ZelcalOnSway.h"

#include "fit/MapTargets.h"
#include "harness/UdevRuleEngine.h"
#include "unit/fit/FieldPanels.h"

#include <ostream>
#include <sstream>

// zelcal's own calibration, the whole map, under sway and cage: panels that
// lie over their screens as panels in the field do, on outputs turned as
// screens are mounted, kept by the check's touches, then plugged in again
// and the compositor started again.

namespace {

// A panel as it lies over its screen, what zelcal's line says of it, and
// how sway turns the output it is mapped onto, as a screen mounted on its
// side or upside down: the panel turns with its screen, and lies on it as
// the model says whatever the turn.
struct LyingPanel {
    const char *model; // one of FieldPanels, by name
    int max;           // its raw range, 0 to max in both axes: 1023 or 4095
    const char *lay;   // "" where it lies as its screen does
    const SwayTransform *turn = &Normal;
};

void PrintTo(const LyingPanel &c, std::ostream *os) {
    *os << c.model << ", " << (c.max == 1023 ? "10" : "12") << "-bit";
    if (c.turn != &Normal)
        *os << ", the output turned " << c.turn->name;
}

// What the panel reads at a place on the output, as the model has it.
PanelTruth TruthOfModel(const LyingPanel &c) {
    for (const FieldPanel &model : FieldPanels(c.max))
        if (model.name == c.model) {
            const double *m = model.reads.m;
            return {m[0], m[1], m[2], m[3], m[4], m[5]};
        }
    ADD_FAILURE() << "no panel model named " << c.model;
    return TruthOf({0, double(c.max), 0, double(c.max)});
}

// How close the kept calibration lands: a 10-bit panel's raw unit is more
// than a pixel of the output.
int BoundFor(const LyingPanel &c) {
    return c.max == 1023 ? SwayCalibratedBound + 1 : SwayCalibratedBound;
}

class ZelcalMapOnSway : public ZelcalOnSway {
  protected:
    // The panel plugged in, of the width `c` names: a 10-bit one a
    // single-touch panel, as such panels are, a 12-bit one multi-touch; its
    // program's worn calibration confirmed and in effect before, as a
    // machine calibrated by the program has it.
    void PanelOf(const LyingPanel &c) {
        panelModel.maxX = panelModel.maxY = c.max;
        panelModel.multiTouch = c.max != 1023;
        program = c.max == 1023 ? &PROFILE_10BIT : &PROFILE_12BIT;
        worn = c.max == 1023 ? TrueRange{60, 980, 30, 1010} : SwayWorn;
        oldCalibration = c.max == 1023 ? "40 990 60 980 0" : SwayOldCalibration;
    }

    // From here, zelcal calibrates the whole map of the panel lying as `c`
    // says.
    void WholeMapOf(const LyingPanel &c) {
        oldProgram = program;
        program = &PROFILE_WHOLE_MAP;
        lies = TruthOfModel(c);
    }

    // One zelcal, no program named: the map's six targets, the check and
    // the ending touched as a user does. It ended with status 0, each target
    // was touched once, the kept line says how the panel lay, and the rule
    // of the whole map took the program's out of effect. `replugAsked`
    // says whether the check asked for the panel to be plugged in again.
    void CalibrateTheMap(const LyingPanel &c, bool &replugAsked) {
        const auto end = CalibrateAndKeep({}, &replugAsked);
        ASSERT_TRUE(end && end->exited) << Said();
        EXPECT_EQ(end->status, 0) << Said();
        EXPECT_EQ(mapTouches, MapTargetCount) << "a target was asked for again; " << Said();
        EXPECT_EQ(PasswordPrompts(zelcal), 1) << Said();
        const std::string said = StandardOutput(zelcal);
        const std::string prefix = "zelcal: kept the new calibration: each touch landed within ";
        const std::size_t at = said.find(prefix);
        ASSERT_NE(at, std::string::npos) << Said();
        const std::string line = said.substr(at, said.find('\n', at) - at);
        if (c.lay[0]) {
            EXPECT_NE(line.find(std::string("; ") + c.lay + "; "), std::string::npos) << line;
        } else {
            EXPECT_EQ(line.find("the touch panel "), std::string::npos) << line;
        }
        EXPECT_TRUE(ExistsOnSway(Rule()));
        EXPECT_FALSE(ExistsOnSway(RunRule()));
        if (oldProgram) {
            EXPECT_FALSE(ExistsOnSway(RulesDir() + "/99-" + oldProgram->programName + ".rules"))
                << "the program's rule stays beside the whole map's";
        }
    }

    // The matrix the kept rule gives the panel, as udev's rules engine reads
    // it.
    std::vector<double> RulesMatrix() {
        std::vector<double> kept;
        std::istringstream numbers(
            PropertyAfterRules(*panel, RulesDir(), "LIBINPUT_CALIBRATION_MATRIX"));
        for (double value; numbers >> value;)
            kept.push_back(value);
        return kept;
    }

    // sway with the panel lying as `c` says, on its output turned as `c`
    // has it, then one zelcal of its whole map kept (see CalibrateTheMap):
    // sway took the rule's matrix at once, and no replug was asked for.
    void KeptOnSway(const LyingPanel &c) {
        PanelOf(c);
        Session(*c.turn);
        if (HasFatalFailure())
            return;
        WholeMapOf(c);
        bool replugAsked = true;
        CalibrateTheMap(c, replugAsked);
        if (HasFatalFailure())
            return;
        EXPECT_FALSE(replugAsked) << Said();
        EXPECT_TRUE(SameMatrix(SwayTouchMatrix(sway), RulesMatrix()));
    }

    const PanelProfile *oldProgram = nullptr;
};

class ZelcalMapOnSwayTest : public ZelcalMapOnSway,
                            public ::testing::WithParamInterface<LyingPanel> {};

// One zelcal, its whole map touched where the targets really are on a
// panel that lies as panels do, and the check touched: kept, with no replug
// (sway takes the rule's matrix at once), and every touch on a grid over
// the output lands within 2 px (3 px on a 10-bit panel) for an Xwayland
// client; a panel mirrored or swapped is said to be so. On an output sway
// turns, with the panel mapped onto it, the same.
TEST_P(ZelcalMapOnSwayTest, TheWholeMapIsKeptAsThePanelLies) {
    const LyingPanel &c = GetParam();
    KeptOnSway(c);
    if (HasFatalFailure())
        return;
    EXPECT_LE(WorstLandingOnGrid(area, *transform, *lies, "kept"), BoundFor(c));
}

// Every model at both widths runs once among these tests: the ten at 10
// bits on an output as it is; at 12 bits, a few on turned outputs, and
// those the tests of a replug and of cage do not run.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Panels, ZelcalMapOnSwayTest, ::testing::Values(
    LyingPanel{"straight", 1023, ""},
    LyingPanel{"scaled", 1023, ""},
    LyingPanel{"offset within the range", 1023, ""},
    LyingPanel{"shifted 3 % beyond the range", 1023, ""},
    LyingPanel{"smaller than its screen", 1023, ""},
    LyingPanel{"inverted x", 1023, "the touch panel was mirrored left to right"},
    LyingPanel{"inverted y", 1023, "the touch panel was mirrored top to bottom"},
    LyingPanel{"swapped", 1023, "the touch panel had its axes swapped (across read as up and down)"},
    LyingPanel{"swapped and inverted", 1023, "the touch panel was turned a quarter round"},
    LyingPanel{"askew 2 %", 1023, ""},
    LyingPanel{"straight", 4095, ""},
    LyingPanel{"scaled", 4095, ""},
    LyingPanel{"offset within the range", 4095, ""},
    LyingPanel{"swapped and inverted", 4095, "the touch panel was turned a quarter round", &Transforms[1]},
    LyingPanel{"shifted 3 % beyond the range", 4095, "", &Transforms[2]},
    LyingPanel{"askew 2 %", 4095, "", &Transforms[3]},
    LyingPanel{"inverted y", 4095, "the touch panel was mirrored top to bottom", &Transforms[5]}));
// clang-format on

class ZelcalMapReplugOnSwayTest : public ZelcalMapOnSway,
                                  public ::testing::WithParamInterface<LyingPanel> {};

// The whole map kept, then the panel unplugged and plugged in again, which
// udev gives the kept rule's matrix, and sway has it; then sway started
// again, as the next session, which knows nothing of what zelcal set in it:
// the rule alone maps the panel. Each time within 2 px on the grid.
TEST_P(ZelcalMapReplugOnSwayTest, TheKeptMapHoldsAfterAReplugAndARestart) {
    const LyingPanel &c = GetParam();
    KeptOnSway(c);
    if (HasFatalFailure())
        return;
    EXPECT_LE(WorstLandingOnGrid(area, *transform, *lies, "kept"), SwayCalibratedBound);
    const std::vector<double> kept = RulesMatrix();
    Replug();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(SameMatrix(SwayTouchMatrix(sway), kept));
    EXPECT_LE(WorstLandingOnGrid(area, *transform, *lies, "after a replug"), SwayCalibratedBound);
    RestartSway();
    if (HasFatalFailure())
        return;
    area = OutputArea(1);
    EXPECT_TRUE(SameMatrix(SwayTouchMatrix(sway), kept));
    EXPECT_LE(WorstLandingOnGrid(area, *transform, *lies, "after sway restarts"),
              SwayCalibratedBound);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Panels, ZelcalMapReplugOnSwayTest, ::testing::Values(
    LyingPanel{"swapped", 4095, "the touch panel had its axes swapped (across read as up and down)"},
    LyingPanel{"smaller than its screen", 4095, ""}));
// clang-format on

class ZelcalMapOnCageTest : public ZelcalMapOnSway {};

// cage, the kiosk compositor, takes no matrix at run time and loses the
// first touch of its session, a target's, which the root part reads from
// the panel all the same: the map is fitted from six touches, the check
// asks for the panel to be plugged in again, and once it is, the kept
// calibration lands within 2 px on the grid.
TEST_F(ZelcalMapOnCageTest, TheWholeMapIsKeptOnAKiosk) {
    const LyingPanel c{"inverted x", 4095, "the touch panel was mirrored left to right"};
    PanelOf(c);
    CageSession();
    if (HasFatalFailure())
        return;
    WholeMapOf(c);
    bool replugAsked = false;
    CalibrateTheMap(c, replugAsked);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(replugAsked) << Said();
    EXPECT_EQ(LostTouches(), 1) << "cage lost no touch of the session's: the test shows nothing";
    EXPECT_LE(WorstLandingOnGrid(area, Normal, *lies, "kept"), SwayCalibratedBound);
}

} // namespace
