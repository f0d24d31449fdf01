#include "RealPanelFixture.h"

#include "CalibrationPicture.h"
#include "harness/FakeInput.h"
#include "harness/FileContents.h"
#include "harness/ScreenImage.h"
#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"
#include "layout/ScreenArea.h"
#include "profile/PanelProfile.h"
#include "screen/CrossGeometry.h"

#include <X11/keysym.h>
#include <cstdio>
#include <sstream>
#include <unistd.h>

namespace {

const PanelModel TenBitPanel{"Zelcal test panel", 1023, 1023, ""};

// The monitor a test adds beside the server's own DUMMY0 (1024x768).
constexpr ScreenArea Dummy0{0, 0, 1024, 768};
constexpr ScreenArea Dummy1Right{1024, 0, 800, 600};

const std::string Refusal =
    "several monitors could be the calibration area, and none is chosen: DUMMY0 1024x768+0+0, "
    "DUMMY1 800x600+1024+0; choose one with zelcal-apply --output NAME zelcalpu (which also maps "
    "the panel there), or with xrandr --output NAME --primary";

class CalibrationAreaFixture : public RealPanelFixture {
  protected:
    // A server of 1024x768 whose screen may grow, with the panel; DUMMY1
    // (800x600) right of DUMMY0 where asked; then these xrandr calls.
    void Arrange(bool dummy1, const std::vector<std::string> &xrandr) {
        UseOwnServer(1024, 768, {TenBitPanel}, 2400);
        if (dummy1) {
            ASSERT_TRUE(AddMonitor(*server, "DUMMY1", 800, 600, "--right-of DUMMY0"));
        }
        for (const std::string &arguments : xrandr) {
            ASSERT_TRUE(Xrandr(*server, arguments)) << arguments;
        }
    }

    // The calibration screen of zelcalpu for `point` on `area`, as it must
    // be read back: everything else white.
    ScreenImage Expected(const ScreenArea &area, int point) {
        return ExpectedCalibrationScreen(dpy, PROFILE_10BIT, area, point);
    }

    // The screen of a run that waits for the mapping: the text on `area`,
    // and no cross.
    ScreenImage ExpectedTextOnly(const ScreenArea &area) {
        return ExpectedScreenOnArea(dpy, "Please touch the cross !", "-*-*-*-R-*-*-14-*",
                                    std::nullopt, area.x, area.y, area.width, area.height);
    }

    bool Shows(const ScreenArea &area, int point, const std::string &name) {
        return WaitForScreen(dpy, Expected(area, point), name + "-point" + std::to_string(point));
    }

    // A touch on zelcalpu's cross `point` on `area`, a few pixels off it.
    void TouchCross(const ScreenArea &area, int point) {
        CrossArms arms = CrossArmsFor(PROFILE_10BIT, area.width, area.height, point);
        Touch(dpy, area.x + arms.verticalX + 2, area.y + arms.horizontalY + 3);
    }
};

struct LayoutCase {
    const char *what;
    bool dummy1;                     // DUMMY1 800x600 right of DUMMY0 first
    std::vector<std::string> xrandr; // then these
    bool refused;
    std::string area;      // where chosen: zelcal-apply's "area:" line, after "area: "
    ScreenArea place;      // where chosen: where zelcalpu draws
    std::string calibrate; // where chosen: zelcalpu's line, "" for none
};

void PrintTo(const LayoutCase &c, std::ostream *os) {
    *os << c.what;
}

class LayoutTest : public CalibrationAreaFixture,
                   public ::testing::WithParamInterface<LayoutCase> {};

// The same monitor for zelcal-apply and for zelcalpu, whatever the layout;
// never one nobody sees; none at all where nothing tells which.
TEST_P(LayoutTest, BothProgramsTakeTheSameArea) {
    const LayoutCase &c = GetParam();
    Arrange(c.dummy1, c.xrandr);
    if (HasFatalFailure())
        return;
    // Flagged: the run writes nothing, so no mapping need be in effect for
    // it, and the area it takes is the rule's own.
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 1");

    // The program first: zelcal-apply records where it maps the panel,
    // which the program would follow from then on.
    StartProgram("zelcalpu");
    if (c.refused) {
        auto ended = WaitForEnd(run);
        ASSERT_TRUE(ended && ended->exited);
        EXPECT_EQ(ended->status, 1);
        EXPECT_EQ(StandardError(run), "zelcalpu: " + Refusal + "\n");
        EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), "40 990 60 980 1");
    } else {
        ASSERT_TRUE(Shows(c.place, 0, c.what));
        EXPECT_EQ(StandardError(run), c.calibrate);
        TapKey(dpy, XK_e);
        auto ended = WaitForEnd(run);
        ASSERT_TRUE(ended && ended->exited);
        EXPECT_EQ(ended->status, 2);
    }

    const std::vector<float> before = MatrixOf(TenBitPanel.name);
    std::string err, out;
    ProgramEnd end = Apply({"-v", "zelcalpu"}, &err, &out);
    ASSERT_TRUE(end.exited);
    if (c.refused) {
        EXPECT_EQ(end.status, 1);
        EXPECT_EQ(err, "zelcal-apply: " + Refusal + "\n");
        EXPECT_EQ(MatrixOf(TenBitPanel.name), before);
    } else {
        EXPECT_EQ(end.status, 0) << err;
        EXPECT_NE(out.find("zelcal-apply: area: " + c.area + "\n"), std::string::npos) << out;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Layouts, LayoutTest, ::testing::Values(
    LayoutCase{"one monitor", false, {}, false,
               "monitor DUMMY0, the whole 1024x768 screen, rotation normal", Dummy0, ""},
    LayoutCase{"two, the right one primary", true, {"--output DUMMY1 --primary"}, false,
               "monitor DUMMY1, 800x600+1024+0 of a 1824x768 screen, rotation normal, the primary monitor", Dummy1Right,
               "zelcalpu: calibrating on DUMMY1 800x600+1024+0, the primary monitor\n"},
    LayoutCase{"two, none primary", true, {"--noprimary"}, true, "", {}, ""},
    LayoutCase{"one monitor smaller than the screen", false, {"--fb 1600x1200"}, false,
               "monitor DUMMY0, 1024x768+0+0 of a 1600x1200 screen, rotation normal", Dummy0, ""},
    LayoutCase{"a primary monitor left outside the screen", true,
               {"--noprimary", "--setmonitor *VIRT 800/212x600/159+1024+0 none", "--output DUMMY1 --off"}, false,
               "monitor DUMMY0, 1024x768+0+0 of a 1024x768 screen, rotation normal, the only monitor that lies wholly inside the screen", Dummy0,
               "zelcalpu: calibrating on DUMMY0 1024x768+0+0, the only monitor that lies wholly inside the screen\n"},
    LayoutCase{"a 1x1 primary monitor", false, {"--noprimary", "--setmonitor *TINY 1/1x1/1+0+0 none"}, false,
               "monitor DUMMY0, 1024x768+0+0 of a 1024x768 screen, rotation normal, the only monitor that lies wholly inside the screen", Dummy0,
               "zelcalpu: calibrating on DUMMY0 1024x768+0+0, the only monitor that lies wholly inside the screen\n"},
    LayoutCase{"the primary output split into monitors", false,
               {"--setmonitor LEFT 512/135x768/203+0+0 DUMMY0", "--setmonitor RIGHT 512/135x768/203+512+0 none"}, false,
               "monitor LEFT, 512x768+0+0 of a 1024x768 screen, rotation normal, the monitor of the primary output", {0, 0, 512, 768},
               "zelcalpu: calibrating on LEFT 512x768+0+0, the monitor of the primary output\n"},
    // Mirrored monitors show one rectangle: one candidate, though none is
    // primary.
    LayoutCase{"two mirrored, none primary", false, {"--noprimary", "--addmode DUMMY1 zelcal", "--output DUMMY1 --mode zelcal --same-as DUMMY0"}, false,
               "monitor DUMMY0, 1024x768+0+0 of a 1024x768 screen, rotation normal, the only monitor that lies wholly inside the screen", Dummy0,
               "zelcalpu: calibrating on DUMMY0 1024x768+0+0, the only monitor that lies wholly inside the screen\n"},
    // A monitor whose output is off is no active monitor: one monitor.
    LayoutCase{"a monitor of the user's on an output switched off", true, {"--setmonitor AUTOM auto DUMMY1", "--output DUMMY1 --off"}, false,
               "monitor DUMMY0, the whole 1024x768 screen, rotation normal", Dummy0, ""},
    // The cross's left arm and the text would reach beyond it.
    LayoutCase{"a small primary monitor", false, {"--setmonitor *PAD 100/26x100/26+600+300 none"}, false,
               "monitor PAD, 100x100+600+300 of a 1024x768 screen, rotation normal, the primary monitor", {600, 300, 100, 100},
               "zelcalpu: calibrating on PAD 100x100+600+300, the primary monitor\n"}));
// clang-format on

// However many monitors the user makes, every one counts: the panel mapped
// onto the last of seventy, the program calibrates there.
TEST_F(CalibrationAreaFixture, EveryMonitorCountsHoweverMany) {
    Arrange(false, {"--noprimary"});
    if (HasFatalFailure())
        return;
    for (int i = 0; i < 70; ++i) {
        const std::string place =
            std::to_string(64 + (i % 12) * 75) + "+" + std::to_string(64 + (i / 12) * 100);
        ASSERT_TRUE(Xrandr(*server, "--setmonitor M" + std::to_string(i) + " 70/18x70/18+" + place +
                                        " none"));
    }
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 1");
    std::string err;
    ASSERT_EQ(Apply({"--output", "M69", "zelcalpu"}, &err).status, 0) << err;
    const ScreenArea m69{64 + 9 * 75, 64 + 5 * 100, 70, 70};
    StartProgram("zelcalpu");
    ASSERT_TRUE(Shows(m69, 0, "seventy monitors"));
    EXPECT_EQ(StandardError(run), "zelcalpu: calibrating on M69 70x70+739+564, the monitor "
                                  "zelcal-apply mapped the panel onto\n");
}

// Two touches near zelcalpu's crosses on an area, from its origin, and what
// zelcalpu writes for them where there was no data file.
struct Touches {
    int x0, y0, x1, y1;
};
constexpr Touches On1024x768{52, 49, 985, 742}; // writes 1 1023 15 1023 1
constexpr Touches On800x600{41, 41, 772, 582};  // writes 1 1023 19 1023 1

// What a run makes of a change between its touches.
enum class Outcome {
    GoesOn,        // nothing it measures by moved
    StartsOver,    // at the first cross, the mapping in effect being the data file's
    WaitsForApply, // says the mapping is another, until zelcal-apply puts it right
    Ends,          // the rule refuses: status 1, nothing written
};

struct ChangeCase {
    const char *what;
    std::vector<std::string> before; // xrandr calls, DUMMY1 being right of DUMMY0
    bool recorded;                   // zelcal-apply's records kept, else gone as after a restart
    // Between the touches: an xrandr call, "apply ARGUMENTS" for a run of
    // zelcal-apply, or "add OUTPUT WxH PLACEMENT" for one more monitor.
    std::string change;
    ScreenArea first, then;
    Touches onFirst, onThen;
    Outcome outcome;
    const char *written; // nullptr where the run ends refused
};

void PrintTo(const ChangeCase &c, std::ostream *os) {
    *os << c.what;
}

class ChangeTest : public CalibrationAreaFixture, public ::testing::WithParamInterface<ChangeCase> {
  protected:
    void Change(const std::string &change) {
        if (change.rfind("apply ", 0) == 0) {
            std::istringstream words(change.substr(6));
            std::vector<std::string> arguments;
            for (std::string word; words >> word;)
                arguments.push_back(word);
            std::string err;
            ASSERT_EQ(Apply(arguments, &err).status, 0) << err;
        } else if (change.rfind("add ", 0) == 0) {
            std::istringstream words(change.substr(4));
            std::string output, size;
            int width = 0, height = 0;
            words >> output >> size;
            std::sscanf(size.c_str(), "%dx%d", &width, &height);
            std::string placement;
            std::getline(words, placement);
            ASSERT_TRUE(AddMonitor(*server, output, width, height, placement));
        } else {
            ASSERT_TRUE(Xrandr(*server, change)) << change;
        }
    }

    void TouchAt(const ScreenArea &area, int x, int y) { Touch(dpy, area.x + x, area.y + y); }

    // Removes zelcal-apply's records, as a restart of the server with its
    // configuration installed would: the mapping stays, nothing tells of it.
    void ForgetRecords() {
        for (const char *name : {"_ZELCALPU_MONITOR", "_ZELCALPU_PANEL"})
            XDeleteProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, name, False));
        XSync(dpy, False);
    }
};

// The monitors change between the two touches. A run whose area, screen or
// panel's mapping moved never combines a touch from before with one from
// after: it starts over at the first cross once the mapping in effect is
// the data file's again, and writes the calibration of the new area; one
// where nothing moved goes on; one that can no longer tell ends.
TEST_P(ChangeTest, ARunFollowsItsArea) {
    const ChangeCase &c = GetParam();
    Arrange(true, c.before);
    if (HasFatalFailure())
        return;
    // The mapping the data file (none yet) assumes, in effect.
    std::string err;
    ASSERT_EQ(Apply({"zelcalpu"}, &err).status, 0) << err;
    if (!c.recorded)
        ForgetRecords();
    StartProgram("zelcalpu");
    ASSERT_TRUE(Shows(c.first, 0, c.what));
    TouchAt(c.first, c.onFirst.x0, c.onFirst.y0);
    ASSERT_TRUE(Shows(c.first, 1, c.what));
    const std::string saidBefore = StandardError(run);

    Change(c.change);
    if (HasFatalFailure())
        return;
    if (c.outcome == Outcome::Ends) {
        auto ended = WaitForEnd(run);
        ASSERT_TRUE(ended && ended->exited);
        EXPECT_EQ(ended->status, 1);
        const std::string err = StandardError(run);
        EXPECT_NE(err.find("\nzelcalpu: " + Refusal + "\n"), std::string::npos) << err;
        EXPECT_FALSE(access(DataPath("zelcalpu").c_str(), F_OK) == 0);
        return;
    }
    if (c.outcome == Outcome::WaitsForApply) {
        const std::string waiting =
            "zelcalpu: 'Zelcal test panel' is no longer mapped as " + DataPath("zelcalpu") +
            " assumes, and a touch now would be measured wrong; waiting for: zelcal-apply "
            "zelcalpu\n";
        ASSERT_TRUE(WaitFor([&] {
            return StandardError(run).find(waiting, saidBefore.size()) != std::string::npos;
        })) << StandardError(run);
        // Meanwhile no cross, and no touch taken.
        TouchAt(c.then, c.onThen.x0, c.onThen.y0);
        ASSERT_TRUE(WaitForScreen(dpy, ExpectedTextOnly(c.then), std::string(c.what) + "-waits"));
        std::string err;
        ASSERT_EQ(Apply({"zelcalpu"}, &err).status, 0) << err;
    }
    if (c.outcome != Outcome::GoesOn) {
        ASSERT_TRUE(Shows(c.then, 0, std::string(c.what) + "-again"));
        TouchAt(c.then, c.onThen.x0, c.onThen.y0);
    } else {
        // Whatever the program made of the change, it did before this.
        SpoilAndExpose(dpy, FindCalibrationWindow(dpy));
    }
    ASSERT_TRUE(Shows(c.then, 1, std::string(c.what) + "-then"));
    TouchAt(c.then, c.onThen.x1, c.onThen.y1);
    auto ended = WaitForEnd(run);
    ASSERT_TRUE(ended && ended->exited);
    EXPECT_EQ(ended->status, 0) << StandardError(run);
    EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), c.written);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Changes, ChangeTest, ::testing::Values(
    ChangeCase{"the primary moved", {"--output DUMMY1 --primary"}, false, "--output DUMMY0 --primary",
               Dummy1Right, Dummy0, On800x600, On1024x768, Outcome::WaitsForApply, "1 1023 15 1023 1"},
    ChangeCase{"the primary moved, the monitor recorded", {"--output DUMMY1 --primary"}, true, "--output DUMMY0 --primary",
               Dummy1Right, Dummy1Right, On800x600, On800x600, Outcome::GoesOn, "1 1023 19 1023 1"},
    ChangeCase{"the touch monitor moved", {"--output DUMMY1 --primary"}, true, "--output DUMMY1 --left-of DUMMY0",
               Dummy1Right, {0, 0, 800, 600}, On800x600, On800x600, Outcome::WaitsForApply, "1 1023 19 1023 1"},
    ChangeCase{"the panel mapped onto another monitor meanwhile", {}, true, "apply --output DUMMY1 zelcalpu",
               Dummy0, Dummy1Right, On1024x768, On800x600, Outcome::StartsOver, "1 1023 19 1023 1"},
    // xrandr --setmonitor tells only of the root window configured.
    ChangeCase{"a monitor of the user's made primary", {}, false, "--setmonitor *TOUCH 800/212x600/159+1024+0 none",
               Dummy0, Dummy1Right, On1024x768, On800x600, Outcome::WaitsForApply, "1 1023 19 1023 1"},
    // The area stays, but the screen grows: the panel's matrix, made for the
    // old screen, puts touches elsewhere now.
    ChangeCase{"a monitor added that leaves the area as it was", {"--output DUMMY1 --primary"}, true, "add DUMMY2 640x480 --below DUMMY0",
               Dummy1Right, Dummy1Right, On800x600, On800x600, Outcome::WaitsForApply, "1 1023 19 1023 1"},
    ChangeCase{"no monitor can be told any more", {"--output DUMMY1 --primary"}, false, "--noprimary",
               Dummy1Right, Dummy1Right, On800x600, On800x600, Outcome::Ends, nullptr}));
// clang-format on

} // namespace
