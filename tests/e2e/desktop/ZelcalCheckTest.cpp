// Before any X header, through the fixture: Xlib's macros would break it.
#include "ZelcalOnX.h"

#include "EndingPicture.h"
#include "zelcal/EndingWords.h"

#include "harness/FakeInput.h"
#include "harness/ScreenImage.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How full the check's countdown bar shows, read from the screen: its
// RoyalBlue inside against the whole inside of its gray40 frame, from 0 to
// 1; -1 where no bar shows.
double BarFullness(const ScreenImage &image) {
    int top = -1, bottom = -1, blueLeft = -1, blueRight = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.pixels[static_cast<std::size_t>(y) * image.width + x] == 0x4169e1) {
                if (top < 0)
                    top = y, blueLeft = x;
                bottom = y;
                blueLeft = std::min(blueLeft, x);
                blueRight = std::max(blueRight, x);
            }
    if (top < 0)
        return -1;
    int frameLeft = image.width, frameRight = -1;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.pixels[static_cast<std::size_t>(y) * image.width + x] == 0x666666) {
                frameLeft = std::min(frameLeft, x);
                frameRight = std::max(frameRight, x);
            }
    const int frame = blueLeft - frameLeft;
    const int inside = frameRight - frameLeft + 1 - 2 * frame;
    return inside > 0 ? double(blueRight - blueLeft + 1) / inside : -1;
}

class ZelcalCheckTimeTest : public ZelcalOnX {};

// A user slow at every cross of the check, touching each 4 s after it
// shows with 6 s for each: every cross starts with the whole countdown,
// its bar read full from the screen as it shows, and the calibration is
// kept.
TEST_F(ZelcalCheckTimeTest, EachCrossHasTheWholeCountdown) {
    constexpr int Seconds = 6;
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    Start(ZelcalUsers().adminPassword, {"--check-time", std::to_string(Seconds)});
    CalibrateAndWaitForCheck(PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    // The touch that ended the last cross, or the one before the check.
    Clock::time_point before = lastTouch;
    TouchCheckCrosses(dpy, check, [&](int cross, double x, double y) {
        // However late the test looks, the bar holds at least what is left
        // since the touch before.
        const double shown = BarFullness(CaptureScreen(dpy));
        const double since = std::chrono::duration<double>(Clock::now() - before).count();
        EXPECT_GE(shown, 1 - since / Seconds - 0.02)
            << "cross " << cross + 1 << " shows " << shown << " of the bar " << since
            << " s after the touch before it";
        // The user waits until the screen shows a third of the time left.
        const auto shownAt = Clock::now();
        EXPECT_TRUE(WaitFor([&] {
            const double now = BarFullness(CaptureScreen(dpy));
            return now >= 0 && now <= 1.0 / 3 && Clock::now() - shownAt >= std::chrono::seconds(4);
        })) << "cross "
            << cross + 1;
        const auto [rx, ry] = RawOf(truth, x, y, Whole, panel->model.maxX, panel->model.maxY);
        before = Clock::now();
        Tap(*panel, rx, ry);
    });
    EXPECT_EQ(End().status, 0) << Said();
    EXPECT_EQ(StandardOutput(zelcal).rfind(
                  "zelcal: kept the new calibration: each touch landed within ", 0),
              0u)
        << Said();
}

struct Elsewhere {
    const char *what;
    // A touch at (x, y) of the screen that is not the panel's.
    std::function<void(ZelcalOnX &, MockedTouchscreen &other, double x, double y)> touch;
};

void PrintTo(const Elsewhere &c, std::ostream *os) {
    *os << c.what;
}

class ZelcalCheckSourceTest : public ZelcalOnX, public ::testing::WithParamInterface<Elsewhere> {
  public:
    void TapOther(MockedTouchscreen &other, double x, double y) {
        // The other panel is calibrated by no one: its whole range over the
        // screen.
        const auto [rx, ry] = RawOf(TruthOf({0, 1024, 0, 1024}), x, y, Whole, 1023, 1023);
        Tap(other, rx, ry);
    }
    void Click(double x, double y) {
        Touch(dpy, static_cast<int>(x), static_cast<int>(y));
        XSync(dpy, False);
    }
};

// On X, only the panel's own touches answer the check: the crosses touched
// on a second touchscreen, or clicked with the mouse, leave it at its first
// cross until the time runs out, and zelcal says so: not the part that runs
// as root refusing what the panel never confirmed.
TEST_P(ZelcalCheckSourceTest, AnotherDevicesTouchesLeaveItToRunOut) {
    const Elsewhere &c = GetParam();
    MockedTouchscreen &other = TwoPanels();
    if (HasFatalFailure())
        return;
    TheRightOneCalibrated();
    if (HasFatalFailure())
        return;
    const std::string right = panel->model.name;
    Start(ZelcalUsers().adminPassword, {"--device", right, "--check-time", "3"});
    CalibrateAndWaitForCheck(PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    // Each cross that shows touched twice: a check that took the touches
    // would go on to the next and end kept, for the part that runs as root
    // to refuse.
    const int shown = TouchCheckCrosses(dpy, check, [&](int, double x, double y) {
        for (int again = 0; again < 2; ++again)
            c.touch(*this, other, x, y);
    });
    EXPECT_EQ(shown, 1) << "the check went on to another cross";
    EXPECT_EQ(End().status, 1) << Said();
    EXPECT_EQ(StandardError(zelcal).rfind(
                  "zelcal: put the previous calibration back: no touch came before the time ran "
                  "out",
                  0),
              0u)
        << Said();
    EXPECT_EQ(StandardError(zelcal).find("the panel itself"), std::string::npos) << Said();
    EXPECT_TRUE(WaitFor([&] { return !Exists(SandboxPath("state") + "/zelcal.pending"); }));
    EXPECT_TRUE(WaitFor([&] { return MatrixOf(right) == oldMatrix; }));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Devices, ZelcalCheckSourceTest, ::testing::Values(
    Elsewhere{"a second touchscreen",
              [](ZelcalOnX &t, MockedTouchscreen &other, double x, double y) {
                  static_cast<ZelcalCheckSourceTest &>(t).TapOther(other, x, y);
              }},
    Elsewhere{"the mouse",
              [](ZelcalOnX &t, MockedTouchscreen &, double x, double y) {
                  static_cast<ZelcalCheckSourceTest &>(t).Click(x, y);
              }}));
// clang-format on

// Where the part that runs as root did not see the check's touches that
// zelcal's window had (its reader of the panel fell behind, and the kernel
// dropped them for it), root's view decides: nothing is kept, and the
// ending says the panel itself did not report those touches, offering to
// try again.
class ZelcalCheckWitnessTest : public ZelcalOnX {};

TEST_F(ZelcalCheckWitnessTest, TouchesRootDidNotSeeKeepNothing) {
    Ready(Panel(4095), PROFILE_12BIT);
    if (HasFatalFailure())
        return;
    Start(ZelcalUsers().adminPassword);
    CalibrateAndWaitForCheck(PROFILE_12BIT);
    if (HasFatalFailure())
        return;
    LoseRootPartsEvents(*panel, [&] { TouchTheCrosses(); });
    const PlainWords unseen = UnwitnessedWords();
    const EndingWords words{"The previous calibration is back", unseen.reason, unseen.advice,
                            TryAgainWords};
    ASSERT_TRUE(WaitForScreen(dpy, ExpectedEnding(dpy, Whole, words), "zelcal-unwitnessed"))
        << Said();
    EXPECT_EQ(StandardError(zelcal).rfind("zelcal: the panel itself reported no touch on the ", 0),
              0u)
        << Said();
    // A touch beside the place to try again closes it.
    const auto [rx, ry] = RawOf(truth, 40, 740, Whole, panel->model.maxX, panel->model.maxY);
    Tap(*panel, rx, ry);
    EXPECT_EQ(End().status, 1) << Said();
    OldIsInEffect(PROFILE_12BIT);
}

} // namespace
