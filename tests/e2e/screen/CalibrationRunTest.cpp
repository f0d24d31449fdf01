/*
 * Plays touches, keys and exposures into a calibration program on a virtual screen and judges it
 * by its picture, its exit status and the data file it leaves. Input starts once ShowsCross has
 * seen the first cross, so the program is ready for it. The data file is read after End, because
 * the program writes it after the second touch. Parameterized suites vary screens, touch regions
 * and keys, while single tests cover the window, unfinished presses, a second screen and
 * redrawing.
 */
#include "CalibrationFixture.h"

#include "harness/WindowPoking.h"

#include <X11/keysym.h>

namespace {

struct FullRun {
    const ProgramUnderTest &program;
    int W, H;
    int touch0x, touch0y, touch1x, touch1y;
    // The edges fitted through the two touches, truncated and limited to the panel's range, then
    // the flag. For zelcals at 1024 wide, x touches 77 and 947 are 307.9 and 3787.1 in panel
    // units; matched to the crosses at 300 and 3795 they put the edges at 9.3 and 4085.7, written
    // as 9 and 4085.
    const char *written;
};

// GoogleTest finds this through the parameter's namespace; without it, failure messages would show
// the struct as raw bytes.
void PrintTo(const FullRun &c, std::ostream *os) {
    *os << c.program.name << " on " << c.W << "x" << c.H;
}

class FullRunTest : public CalibrationFixture, public ::testing::WithParamInterface<FullRun> {};

// Both programs on several screens: exactly the expected picture at each
// step, the touches turned into the data file, nothing printed.
TEST_P(FullRunTest, ShowsBothCrossesAndWritesTheCalibration) {
    const FullRun &c = GetParam();
    UseScreen(c.W, c.H);
    Start(c.program);

    ASSERT_TRUE(ShowsCross(0));
    Touch(dpy, c.touch0x, c.touch0y);
    ASSERT_TRUE(ShowsCross(1));
    Touch(dpy, c.touch1x, c.touch1y);

    auto end = End();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(ReadWholeFile(DataPath()), c.written);
    EXPECT_EQ(StandardOutput(run), "");
    EXPECT_EQ(StandardError(run), "");
    EXPECT_TRUE(OtherEntries(program->dataFile).empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Screens, FullRunTest, ::testing::Values(
    FullRun{Zelcalpu, 1024, 768, 52, 49, 985, 742, "1 1023 15 1023 1"},
    FullRun{Zelcalpu, 1280, 1024, 64, 62, 1229, 985, "0 1023 11 1023 1"},
    FullRun{Zelcalpu, 800, 600, 41, 41, 772, 582, "1 1023 19 1023 1"},
    FullRun{Zelcals, 1024, 768, 77, 58, 947, 709, "9 4085 11 4078 1"},
    FullRun{Zelcals, 1280, 1024, 95, 87, 1198, 960, "1 4095 48 4095 1"},
    FullRun{Zelcals, 800, 600, 60, 55, 753, 568, "2 4095 74 4095 1"}));
// clang-format on

using CalibrationRunTest = CalibrationFixture;

TEST_F(CalibrationRunTest, WindowCoversScreenZeroUnmanagedWithFocus) {
    UseScreen(1024, 768);
    Start(Zelcalpu);
    ASSERT_TRUE(ShowsCross(0));

    Window w = ProgramWindow();
    ASSERT_NE(w, None);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(dpy, w, &attributes));
    EXPECT_TRUE(attributes.override_redirect);
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_EQ(attributes.width, 1024);
    EXPECT_EQ(attributes.height, 768);
    EXPECT_EQ(attributes.border_width, 0);
    // all_event_masks joins the selections of all clients, so this test must not select events on
    // the window itself.
    EXPECT_EQ(attributes.all_event_masks, ExposureMask | Button1MotionMask | ButtonReleaseMask |
                                              ButtonPressMask | KeyPressMask);
    EXPECT_EQ(attributes.all_event_masks, 0x810dL);
    EXPECT_EQ(attributes.map_state, IsViewable);

    Window focus;
    int revert;
    // Window managers leave an override-redirect window alone, so the program has to take the
    // focus itself to be sure of getting keys.
    XGetInputFocus(dpy, &focus, &revert);
    EXPECT_EQ(focus, w);
    EXPECT_EQ(revert, RevertToParent);
}

// A touch as the program must receive it: where, and with which button.
struct Step {
    int x, y;
    unsigned button;
};

// Point 0 is taken up to a quarter of the screen on both axes, point 1 from three times that
// quarter, bounds included. At 1024 by 768 that is x <= 256 and y <= 192, then x >= 768 and y >=
// 576. The quarter is truncated first: at 1026 wide it is 256, so x = 768 is taken although 1026 *
// 3 / 4 is 769.5.
struct AcceptanceCase {
    const char *what;
    const ProgramUnderTest &program;
    int W, H;
    std::vector<Step> touches;
    const char *written;
};

void PrintTo(const AcceptanceCase &c, std::ostream *os) {
    *os << c.what;
}

class AcceptanceTest : public CalibrationFixture,
                       public ::testing::WithParamInterface<AcceptanceCase> {};

// Dropped touches leave no trace: the data file shows which two were taken.
TEST_P(AcceptanceTest, TakesOnlyTouchesInsideTheAwaitedRegion) {
    const AcceptanceCase &c = GetParam();
    UseScreen(c.W, c.H);
    Start(c.program);
    ASSERT_TRUE(ShowsCross(0));
    for (const Step &step : c.touches)
        Touch(dpy, step.x, step.y, step.button);

    auto end = End();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(ReadWholeFile(DataPath()), c.written);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Regions, AcceptanceTest, ::testing::Values(
    AcceptanceCase{"bounds are inclusive", Zelcalpu, 1024, 768, {{257, 100, 1}, {100, 193, 1}, {256, 192, 1}, {767, 600, 1}, {800, 575, 1}, {768, 576, 1}}, "228 794 228 794 1"},
    AcceptanceCase{"the points cannot be taken in reverse order", Zelcalpu, 1024, 768, {{985, 742, 1}, {52, 49, 1}, {40, 30, 1}, {985, 742, 1}}, "1 1023 15 1023 1"},
    AcceptanceCase{"the second bound is three times the truncated quarter", Zelcalpu, 1026, 768, {{257, 192, 1}, {256, 192, 1}, {767, 576, 1}, {768, 576, 1}}, "227 793 228 794 1"},
    AcceptanceCase{"any button counts", Zelcals, 1024, 768, {{77, 58, 3}, {947, 709, 2}}, "9 4085 11 4078 1"}));
// clang-format on

TEST_F(CalibrationRunTest, APressWithoutReleaseRecordsNothing) {
    UseScreen(1024, 768);
    Start(Zelcalpu);
    ASSERT_TRUE(ShowsCross(0));
    // Pressed on the cross but released away from it: no touch.
    MovePointer(dpy, 52, 49);
    PressButton(dpy, 1);
    MovePointer(dpy, 600, 400);
    ReleaseButton(dpy, 1);
    // Pressed without release: still no touch; the release comes far away.
    MovePointer(dpy, 40, 40);
    PressButton(dpy, 2);
    MovePointer(dpy, 900, 700);
    ReleaseButton(dpy, 2);
    // Had either counted, (10, 10) would now be dropped as a second point.
    Touch(dpy, 10, 10);
    Touch(dpy, SecondTouch.x, SecondTouch.y);

    auto end = End();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0);
    // With (10, 10) as the first point the x edges come to about -43 and 1037 and are limited to 0
    // and 1023. Had the press at (52, 49) counted, the file would begin with 1 1023 15.
    EXPECT_EQ(ReadWholeFile(DataPath()), "0 1023 0 1023 1");
}

struct KeyCase {
    const char *what;
    int touchesBefore; // accepted touches before the key
    KeySym key;
    KeySym modifier;
    bool capsLock;
    bool ends;
};

void PrintTo(const KeyCase &c, std::ostream *os) {
    *os << c.what;
}

class KeyTest : public CalibrationFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, OnlyLowerCaseECancels) {
    const KeyCase &c = GetParam();
    UseScreen(1024, 768);
    WriteWholeFile(ZelcalpuDataPath(), OldCalibration);
    Start(Zelcalpu);
    ASSERT_TRUE(ShowsCross(0));
    if (c.touchesBefore > 0) {
        Touch(dpy, FirstTouch.x, FirstTouch.y);
        ASSERT_TRUE(ShowsCross(1));
    }
    if (c.capsLock)
        TapKey(dpy, XK_Caps_Lock);
    TapKey(dpy, c.key, c.modifier);
    // Caps Lock is state of the server, which other tests share, so a second tap turns it off
    // again.
    if (c.capsLock)
        TapKey(dpy, XK_Caps_Lock);
    if (!c.ends) {
        if (c.touchesBefore == 0)
            Touch(dpy, FirstTouch.x, FirstTouch.y);
        Touch(dpy, SecondTouch.x, SecondTouch.y);
    }

    auto end = End();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, c.ends ? 2 : 0);
    // A key that does not cancel must leave the run able to finish on the old calibration. There,
    // x touches 52 and 985 read 40 + 52 * 950 / 1024 = 88.2 and 953.8, which puts the edges at
    // 41.3 and 1000.7, hence 41 and 1000.
    EXPECT_EQ(ReadWholeFile(DataPath()), c.ends ? OldCalibration : ComposedCalibration);
    EXPECT_TRUE(OtherEntries(program->dataFile).empty());
    EXPECT_EQ(StandardError(run), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, KeyTest, ::testing::Values(
    KeyCase{"e before any touch", 0, XK_e, NoSymbol, false, true},
    KeyCase{"e after the first touch", 1, XK_e, NoSymbol, false, true},
    KeyCase{"Shift e", 0, XK_e, XK_Shift_L, false, false},
    KeyCase{"e with Caps Lock", 1, XK_e, NoSymbol, true, false},
    KeyCase{"another key", 0, XK_a, NoSymbol, false, false},
    KeyCase{"Escape", 1, XK_Escape, NoSymbol, false, false}));
// clang-format on

// Pressed on this screen, released on another: the release carries no
// position on screen 0 (Xlib gives 0, 0), which would pass for a touch in the
// top-left region.
TEST_F(CalibrationRunTest, AReleaseOnAnotherScreenIsNoTouch) {
    UseOwnScreen(1024, 768, "800x600");
    ASSERT_EQ(ScreenCount(dpy), 2);

    Start(Zelcalpu);
    ASSERT_TRUE(ShowsCross(0));
    for (int point = 0; point < 2; ++point) {
        MovePointer(dpy, 600, 400);
        PressButton(dpy, 1);
        MovePointerToScreen(dpy, 1, 100, 100);
        // The press grabbed the pointer for the program's window, so this release is still
        // reported to it although the pointer is on the other screen.
        ReleaseButton(dpy, 1);
        MovePointerToScreen(dpy, 0, 600, 400);
        if (point == 0) {
            Touch(dpy, FirstTouch.x, FirstTouch.y);
            ASSERT_TRUE(ShowsCross(1));
        }
    }
    Touch(dpy, SecondTouch.x, SecondTouch.y);

    auto end = End();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0);
    // Had the release passed for a touch at (0, 0), the real first touch would have been dropped
    // as a second point and the file would read 0 1023 0 1023 1.
    EXPECT_EQ(ReadWholeFile(DataPath()), FreshCalibration);
}

TEST_F(CalibrationRunTest, EveryExposureRedrawsTheWholeScreenForTheSamePoint) {
    UseScreen(1024, 768);
    Start(Zelcalpu);
    ASSERT_TRUE(ShowsCross(0));
    Window w = ProgramWindow();

    for (int round = 0; round < 3; ++round) {
        // ShowsCross compares the whole screen with the picture for one point, so a partial
        // redraw, or one that moved on to the other point, fails.
        SpoilAndExpose(dpy, w);
        ASSERT_TRUE(ShowsCross(0)) << "exposure " << round;
    }
    Touch(dpy, FirstTouch.x, FirstTouch.y);
    ASSERT_TRUE(ShowsCross(1));
    for (int round = 0; round < 2; ++round) {
        SpoilAndExpose(dpy, w);
        ASSERT_TRUE(ShowsCross(1)) << "exposure " << round;
    }
    Touch(dpy, SecondTouch.x, SecondTouch.y);
    auto end = End();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(ReadWholeFile(DataPath()), FreshCalibration);
}

} // namespace
