// Before any X header, through the fixture: Xlib's macros would break it.
#include "ZelcalOnX.h"

#include "EndingPicture.h"
#include "drawing/TextSize.h"
#include "harness/RealXServer.h"

#include <X11/keysym.h>
#include <cstdlib>
#include <vector>

namespace {

// zelcal's own screens as a person at arm's length sees them, read back from
// the screen: on a monitor whose millimetres the server states (a monitor
// of the user's, as `xrandr --setmonitor` makes one), the words centred on
// the calibration area and as high as those millimetres call for, and all
// of it inside the area however small or unknown the monitor.
class ReadableScreensTest : public ZelcalOnX {
  protected:
    // One monitor of the user's on the dummy output, `w` by `h` pixels at
    // (x, y), stated as `mmWide` by `mmHigh` millimetres.
    void StateMonitor(int x, int y, int w, int h, int mmWide, int mmHigh) {
        ASSERT_TRUE(Xrandr(*server, "--setmonitor zelcal-stated " + std::to_string(w) + "/" +
                                        std::to_string(mmWide) + "x" + std::to_string(h) + "/" +
                                        std::to_string(mmHigh) + "+" + std::to_string(x) + "+" +
                                        std::to_string(y) + " DUMMY0"));
    }
};

// Text as it shows: grey to black, antialiased, and no colour.
bool Ink(unsigned long pixel) {
    const int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
    return std::max({r, g, b}) - std::min({r, g, b}) < 40 && r + g + b < 3 * 0xc0;
}

bool Blue(unsigned long pixel) {
    return pixel == 0x4169e1;
}

// Where pixels of a kind are, ink's bounds.
struct Box {
    int top = -1, bottom = -1, left = -1, right = -1; // inclusive; -1 for none
    int Height() const { return bottom - top + 1; }
    double Middle() const { return (left + right) / 2.0; }
};

void Grow(Box &box, int x, int y) {
    if (box.top < 0) {
        box = {y, y, x, x};
        return;
    }
    box.top = std::min(box.top, y);
    box.bottom = std::max(box.bottom, y);
    box.left = std::min(box.left, x);
    box.right = std::max(box.right, x);
}

unsigned long At(const ScreenImage &image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y) * image.width + x];
}

// The lines of text in rows `top` to `bottom` (exclusive) of `area`: runs
// of rows with ink, each with its ink's bounds.
std::vector<Box> Lines(const ScreenImage &image, const ScreenArea &area, int top, int bottom) {
    std::vector<Box> lines;
    bool inLine = false;
    for (int y = top; y < bottom; ++y) {
        bool any = false;
        for (int x = area.x; x < area.x + area.width; ++x)
            if (Ink(At(image, x, y))) {
                if (!inLine)
                    lines.emplace_back();
                inLine = any = true;
                Grow(lines.back(), x, y);
            }
        inLine = any;
    }
    return lines;
}

Box Bounds(const ScreenImage &image, bool (*kind)(unsigned long)) {
    Box box;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (kind(At(image, x, y)))
                Grow(box, x, y);
    return box;
}

// Ink as high as the font's pixel size `em` calls for: "Touch anywhere to
// close" and lines like it reach from the ascenders to the descenders,
// about an em in DejaVu Sans.
void ExpectLineOfEm(const Box &line, int em, const std::string &what) {
    EXPECT_LE(std::abs(line.Height() - em), std::max(2, em / 10))
        << what << ": " << line.Height() << " px high for " << em;
}

void ExpectCentredOn(const Box &line, const ScreenArea &area, int em, const std::string &what) {
    EXPECT_LE(std::abs(line.Middle() - (area.x + area.width / 2.0)), 3 + em / 8.0)
        << what << ": from " << line.left << " to " << line.right;
}

struct Stated {
    const char *what;
    ScreenArea area; // the monitor
    int mmWide, mmHigh;
    int em; // the font's pixel size the ending is to write in
};

void PrintTo(const Stated &c, std::ostream *os) {
    *os << c.what;
}

class ReadableEndingTest : public ReadableScreensTest,
                           public ::testing::WithParamInterface<Stated> {};

// An ending (no panel: no password is asked) on the stated monitor: every
// line centred on it, the title and the reason in its middle, the cue at
// its foot as high as 6 mm, or the fallback's size, calls for, and
// nothing outside it.
TEST_P(ReadableEndingTest, CentredAndAsHighAsTheMonitorsMillimetresCallFor) {
    const Stated &c = GetParam();
    KernelServerSetup setup;
    setup.hotplug = true;
    UseKernelServer(setup);
    if (HasFatalFailure())
        return;
    StateMonitor(c.area.x, c.area.y, c.area.width, c.area.height, c.mmWide, c.mmHigh);
    if (HasFatalFailure())
        return;
    zelcal = StartZelcalAsUser(server->display, ZelcalUsers().adminPassword, {}, {FrozenClock()});
    // The title, the reason and the cue.
    ScreenImage shown;
    std::vector<Box> lines;
    const bool three = WaitFor([&] {
        shown = CaptureScreen(dpy);
        lines = Lines(shown, c.area, c.area.y, c.area.y + c.area.height);
        return lines.size() == 3 || lines.size() == 4;
    });
    if (!three)
        WritePng(shown, std::string("zelcal-readable-ending-") + c.what + ".png");
    ASSERT_TRUE(three) << lines.size() << " lines\n" << Said();
    EXPECT_EQ(StandardError(zelcal), "zelcal: no touch panel is connected\n");
    for (std::size_t i = 0; i < lines.size(); ++i)
        ExpectCentredOn(lines[i], c.area, c.em, "line " + std::to_string(i));
    // The title (on a line or two), a quarter larger; the reason; the cue,
    // near the foot.
    const Box &reason = lines[lines.size() - 2], &cue = lines.back();
    ExpectLineOfEm(lines[0], c.em + c.em / 4, "the title");
    ExpectLineOfEm(cue, c.em, "the cue");
    EXPECT_GT(cue.bottom, c.area.y + c.area.height - c.em) << "the cue";
    EXPECT_LE(std::abs(lines[0].top + reason.bottom - (2 * c.area.y + c.area.height)), c.em)
        << "the title and the reason from " << lines[0].top << " to " << reason.bottom;
    const Box all = Bounds(shown, Ink);
    EXPECT_GE(all.left, c.area.x);
    EXPECT_GE(all.top, c.area.y);
    EXPECT_LT(all.right, c.area.x + c.area.width);
    EXPECT_LT(all.bottom, c.area.y + c.area.height);
    TapKey(dpy, XK_space);
    XSync(dpy, False);
    EXPECT_EQ(End().status, 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Monitors, ReadableEndingTest, ::testing::Values(
    Stated{"a 12.8-inch monitor, 3.9 px a millimetre: 24 px", {0, 0, 1024, 768}, 260, 195, 24},
    Stated{"a 7.7-inch panel, 6.6 px a millimetre: 39 px", {0, 0, 1024, 768}, 156, 117, 39},
    Stated{"a monitor of unknown size: a 24th of its height", {0, 0, 1024, 768}, 0, 0, 32},
    Stated{"a monitor stated as its shape, 4 by 3 mm: unknown", {0, 0, 1024, 768}, 4, 3, 32},
    Stated{"a small one of unknown size: the floor", {200, 100, 320, 240}, 0, 0, 16},
    Stated{"a small fine one: a tenth of its height", {0, 0, 480, 272}, 48, 27, 27}));
// clang-format on

// Without a polkit agent, on a 7-inch panel: the whole by-hand way is on
// the screen, every word of it, shrunk to fit no smaller than the floor
// (the sandbox's paths are longer than an installed zelcal's, whose words
// keep 28 of the 32 px: see EndingLayoutTest).
TEST_F(ReadableScreensTest, TheWayWithoutAnAgentFitsASevenInchPanel) {
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    const ScreenArea panel{0, 0, 800, 480};
    StateMonitor(panel.x, panel.y, panel.width, panel.height, 154, 86);
    if (HasFatalFailure())
        return;
    zelcal = StartZelcalAsUser(server->display, "", {}, {FrozenClock()});
    ASSERT_TRUE(WaitFor([&] {
        const std::string said = StandardError(zelcal);
        return !said.empty() && said.back() == '\n';
    })) << Said();
    const std::string said = StandardError(zelcal);
    ASSERT_EQ(said.rfind("zelcal: no polkit agent answers", 0), 0u) << said;
    // The screen says the line as a sentence: "No polkit agent answers ... ."
    const std::string reason = "N" + said.substr(9, said.size() - 10) + ".";
    EXPECT_TRUE(
        WaitForScreen(dpy, ExpectedEnding(dpy, panel, "The touch panel was not calibrated", reason),
                      "zelcal-readable-no-agent"));
    const ScreenImage shown = CaptureScreen(dpy);
    const std::vector<Box> lines = Lines(shown, panel, panel.y, panel.y + panel.height);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_GE(lines.back().Height(), SmallestTextPixels) << "the cue";
    const Box all = Bounds(shown, Ink);
    EXPECT_LT(all.right, panel.x + panel.width);
    EXPECT_LT(all.bottom, panel.y + panel.height);
    TapKey(dpy, XK_space);
    XSync(dpy, False);
    EXPECT_EQ(End().status, 1);
}

// The check on a 7.7-inch panel: its words centred on the area at 39 px,
// and under them, centred too, the countdown's bar, which empties as the
// seconds go.
TEST_F(ReadableScreensTest, TheChecksWordsAndItsEmptyingBar) {
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    StateMonitor(0, 0, 1024, 768, 156, 117);
    if (HasFatalFailure())
        return;
    const int em = 39;
    Start(ZelcalUsers().adminPassword);
    CalibrateAndWaitForCheck(PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    ScreenImage shown = CaptureScreen(dpy);
    const Box bar = Bounds(shown, Blue);
    ASSERT_GE(bar.top, 0) << "no countdown bar";
    EXPECT_LE(std::abs(bar.Middle() - (Whole.width - 1) / 2.0), 1)
        << bar.left << " to " << bar.right;
    // Its words: the message, the seconds and which cross, each on a line
    // or two, away from the crosses' rings at the corners.
    const std::vector<Box> lines = Lines(shown, Whole, Whole.height / 8, bar.top - 4);
    if (lines.size() < 3 || lines.size() > 6)
        WritePng(shown, "zelcal-readable-check.png");
    ASSERT_GE(lines.size(), 3u) << Said();
    ASSERT_LE(lines.size(), 6u) << Said();
    for (std::size_t i = 0; i < lines.size(); ++i)
        ExpectCentredOn(lines[i], Whole, em, "line " + std::to_string(i));
    ExpectLineOfEm(lines[0], em, "the message");
    EXPECT_LE(std::abs(lines[0].top + bar.bottom - Whole.height), em)
        << "the words and the bar from " << lines[0].top << " to " << bar.bottom;
    // The bar empties from the right as the seconds go.
    int blue = bar.right - bar.left;
    EXPECT_TRUE(WaitFor([&] {
        const Box now = Bounds(CaptureScreen(dpy), Blue);
        if (now.top < 0 || now.left != bar.left)
            return false;
        blue = now.right - now.left;
        return blue < bar.right - bar.left - 20;
    })) << blue;
    TapKey(dpy, XK_e);
    XSync(dpy, False);
    EXPECT_EQ(End().status, 1);
    OldIsInEffect(PROFILE_10BIT);
}

} // namespace
