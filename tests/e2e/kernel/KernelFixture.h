#pragma once

#include "e2e/apply/RealPanelFixture.h"
#include "harness/KernelInputServer.h"
#include "harness/MockedTouchscreen.h"
#include "layout/ScreenArea.h"
#include "profile/PanelProfile.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

// The panel's real raw readings at the four edges of the monitor it is
// mapped onto: off from any calibration in effect, as a worn panel's are.
struct TrueRange {
    double left, right, top, bottom;
};

// What a panel reads where it is touched, however it lies against its
// monitor's area (straight, shifted, mirrored, swapped, askew): at (u, v),
// fractions of the area's width and height, it reads
// (a u + b v + c, d u + e v + f), as far as its range goes.
struct PanelTruth {
    double a, b, c, d, e, f;
};

// A straight panel's, from its readings at the area's edges.
inline PanelTruth TruthOf(const TrueRange &range) {
    return {range.right - range.left, 0, range.left, 0, range.bottom - range.top, range.top};
}

// The data file of a calibration of the whole map that makes a panel
// reading `truth`, of raw range 0 to `max`, land under the finger on an
// unturned monitor: the inverse of where its readings, normalised, put a
// place of the area.
std::string MapFileFor(const PanelTruth &truth, int max);

// How far off its cross the user touches one of a calibration's crosses,
// in pixels; a number alone is the second cross, as far right as down.
struct CrossMiss {
    int point = 1; // 0 the top-left cross, 1 the bottom-right one
    double dx = 0, dy = 0;
    CrossMiss(double both = 0) : dx(both), dy(both) {}
    CrossMiss(int which, double right, double down) : point(which), dx(right), dy(down) {}
};

// Tests on a real X.Org server whose touch panels are kernel touchscreens
// read by libinput (or evdev), as USB panels are: mocked by umockdev,
// touched through the kernel's events.
class KernelFixture : public RealPanelFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Presents a touchscreen, before the server starts or while it runs, as
    // a panel plugged in.
    MockedTouchscreen &Plug(const TouchscreenModel &model);
    // Unplugs it; it may be plugged in again under a new number.
    void Unplug(MockedTouchscreen &device);

    // Starts the server with the touchscreens plugged so far.
    void UseKernelServer(KernelServerSetup setup);
    // The server started again, the devices added as they come, reading
    // every file a kept calibration wrote to the configuration folder, in
    // order, as the X server reads xorg.conf.d.
    void RestartWithKeptConfiguration();

    // Waits until the server has the device of that name enabled and
    // attached, and returns its id; -1 if it never came.
    int WaitForDevice(const std::string &name);
    // Waits until the server has no device of that name.
    bool WaitForNoDevice(const std::string &name);

    // Where a touch at the raw reading (x, y) lands, to a fraction of a
    // pixel: the press the server delivers, and its release waited for.
    std::optional<Landing> TouchAt(MockedTouchscreen &device, int x, int y);
    // A touch without waiting, for a program's window to take.
    void Tap(MockedTouchscreen &device, int x, int y);

    // The raw reading of the panel at a screen position within `area`.
    static int RawX(const TrueRange &range, double x, const ScreenArea &area, int maxX);
    static int RawY(const TrueRange &range, double y, const ScreenArea &area, int maxY);

    // What the panel reads at a screen position within `area`: whole units,
    // and never beyond its range, as a panel reports them.
    static std::pair<int, int> RawOf(const PanelTruth &truth, double x, double y,
                                     const ScreenArea &area, int maxX, int maxY);

    // Touches a grid of five by five points over `area`, from 5 % to 95 % of
    // it, each at a pixel's centre, through `truth`; the largest distance,
    // in whole pixels, from a touched pixel to the one the pointer lands
    // on, said to a fraction of a pixel.
    int WorstLandingOnGrid(MockedTouchscreen &device, const PanelTruth &truth,
                           const ScreenArea &area, const char *when);

    // Touches a dozen points spread over `area`, each at a pixel's centre;
    // returns the largest distance, in whole pixels, between a touched pixel
    // and the one the pointer lands on, and says it to a fraction of a pixel.
    int WorstLanding(MockedTouchscreen &device, const TrueRange &range, const ScreenArea &area,
                     const char *when);

    // The user runs `program` and touches each cross where it really is on
    // `area`, but for `miss`; it must end with status 0.
    void Calibrate(const PanelProfile &profile, MockedTouchscreen &device, const TrueRange &range,
                   const ScreenArea &area, CrossMiss miss = {});
    // The same touches on a calibration program's screen started otherwise
    // (by zelcal, say), each once its cross shows. `shownBeforeLastTouch`,
    // where given, gets the override-redirect windows on the screen just
    // before the second touch: what comes after it is new, however slowly
    // the test looks.
    void TouchCrosses(const PanelProfile &profile, MockedTouchscreen &device,
                      const TrueRange &range, const ScreenArea &area, CrossMiss miss = {},
                      std::vector<Window> *shownBeforeLastTouch = nullptr);

    std::deque<MockedTouchscreen> devices;
};
