// Before any X header, through the fixture: Xlib's macros would break it.
#include "ZelcalOnX.h"

#include "EndingPicture.h"
#include "fit/MapTargets.h"
#include "unit/fit/FieldPanels.h"

#include <X11/extensions/XInput2.h>
#include <string>
#include <vector>

namespace {

// A panel as the field has it (a row of FieldPanels), of a raw range, and
// what the ending says of its axes: nothing where they lie as the screen's.
struct Lying {
    std::string model;
    int max; // the panel reports 0 to max on both axes
    const char *axes;
};

void PrintTo(const Lying &c, std::ostream *os) {
    *os << c.model << ", " << (c.max == 1023 ? "10" : "12") << "-bit";
}

// What the ending says of a panel's axes, by its model's name.
const char *AxesSaid(const std::string &model) {
    if (model == "inverted x")
        return "the touch panel was mirrored left to right";
    if (model == "inverted y")
        return "the touch panel was mirrored top to bottom";
    if (model == "swapped")
        return "the touch panel had its axes swapped (across read as up and down)";
    if (model == "swapped and inverted")
        return "the touch panel was turned a quarter round";
    return "";
}

// Every model of the table, as a 10-bit and as a 12-bit panel.
std::vector<Lying> EveryPanel() {
    std::vector<Lying> all;
    for (int max : {1023, 4095})
        for (const FieldPanel &model : FieldPanels(max))
            all.push_back({model.name, max, AxesSaid(model.name)});
    return all;
}

class PanelsAsTheyLieTest : public ZelcalOnX, public ::testing::WithParamInterface<Lying> {
  protected:
    // How many presses reached the desktop, the root window, since last
    // asked: what a touch meant for zelcal's screens would click there.
    int PressesOnTheDesktop() {
        XSync(dpy, False);
        int presses = 0;
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.xcookie.type == GenericEvent && XGetEventData(dpy, &event.xcookie)) {
                presses += event.xcookie.evtype == XI_ButtonPress;
                XFreeEventData(dpy, &event.xcookie);
            }
        }
        return presses;
    }

    // The line zelcal says once the check kept the calibration, without
    // "zelcal: kept the new calibration: ".
    std::string KeptLine() {
        const std::string prefix = "zelcal: kept the new calibration: ";
        std::string line;
        EXPECT_TRUE(WaitFor([&] {
            const std::string said = StandardOutput(zelcal);
            const std::size_t at = said.find(prefix);
            const std::size_t end = at == std::string::npos ? at : said.find('\n', at);
            if (end == std::string::npos)
                return false;
            line = said.substr(at + prefix.size(), end - at - prefix.size());
            return true;
        })) << Said();
        return line;
    }
};

// One zelcal, as the user runs it, calibrates each panel however it lies
// against its screen: the six targets touched on their crosses, the check's
// four, and every touch of a grid over the screen lands within 2 px (3 on
// a panel of 1024 units, each a pixel wide); the X server started again
// with the configuration kept lands them the same. The ending, on the
// screen until a touch and in zelcal's line, says in words where the panel
// was mirrored, swapped or turned. No touch meant for zelcal's screens
// reaches the desktop under them.
TEST_P(PanelsAsTheyLieTest, OneZelcalLandsEveryTouchAndARestartKeepsIt) {
    const Lying &c = GetParam();
    Ready(Panel(c.max), c.max == 1023 ? PROFILE_10BIT : PROFILE_12BIT);
    if (HasFatalFailure())
        return;
    for (const FieldPanel &model : FieldPanels(c.max))
        if (model.name == c.model) {
            const double *m = model.reads.m;
            truth = {m[0], m[1], m[2], m[3], m[4], m[5]};
        }
    PressesOnTheDesktop();
    // The ending's clock stands still: it stays until the test has read it.
    zelcal = StartZelcalAsUser(server->display, ZelcalUsers().adminPassword, {}, {FrozenClock()});
    CalibrateMapAndWaitForCheck();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(touches, MapTargetCount) << "a target was shown again";
    TouchTheCrosses();
    const std::string line = KeptLine();
    const std::string axes = c.axes;
    EXPECT_EQ(line.rfind("each touch landed within ", 0), 0u) << Said();
    if (!axes.empty()) {
        EXPECT_NE(line.find("; " + axes + "; "), std::string::npos) << Said();
    } else {
        EXPECT_EQ(line.find("the touch panel"), std::string::npos) << Said();
    }
    // On the screen, the same in sentences, without the figures.
    std::string reason = axes.empty() ? "" : axes + ". The new calibration puts that right. ";
    if (!reason.empty())
        reason[0] = 'T';
    reason += "Touches now land where you touch.";
    EXPECT_TRUE(WaitForScreen(
        dpy,
        ExpectedEnding(dpy, Whole, {"The new calibration is kept", reason.c_str(), "", nullptr}),
        "panel-" + std::to_string(c.max) + "-kept"))
        << Said();
    const auto [rx, ry] = RawOf(truth, 40, 740, Whole, c.max, c.max);
    Tap(*panel, rx, ry);
    EXPECT_EQ(End().status, 0) << Said();
    // Each touch was zelcal's screens', the last of the targets' too,
    // though the part that runs as root read it first.
    ASSERT_TRUE(WaitFor([&] { return OverrideRedirectWindows(dpy).empty(); }));
    EXPECT_EQ(PressesOnTheDesktop(), 0);

    const int bound = c.max < 2047 ? CalibratedBound + 1 : CalibratedBound;
    EXPECT_LE(WorstLandingOnGrid(*panel, truth, Whole, "kept"), bound);
    RestartWithKeptConfiguration();
    if (HasFatalFailure())
        return;
    EXPECT_LE(WorstLandingOnGrid(*panel, truth, Whole, "after a restart"), bound);
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelsAsTheyLieTest, ::testing::ValuesIn(EveryPanel()));

} // namespace
