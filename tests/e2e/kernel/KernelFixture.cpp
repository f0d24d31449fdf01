/*
 * Runs an X server on mocked kernel touchscreens and measures where touches land. Plugged devices
 * gather in `devices`; UseKernelServer hands those still plugged to a new server, so a device it
 * should start with is plugged first. Wanted screen points become raw readings through the panel's
 * true range or true affine map, are touched, and the distance from point to landing judges the
 * calibration in force.
 */
#include "KernelFixture.h"

#include "e2e/apply/CalibrationPicture.h"
#include "e2e/apply/LandingSpread.h"
#include "harness/FileContents.h"
#include "harness/PanelTouch.h"
#include "harness/ScreenImage.h"
#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"

#include <X11/extensions/XInput2.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

void KernelFixture::SetUp() {
    RealPanelFixture::SetUp();
    std::string why;
    // A machine without such a server fails the test with the reason, rather than skipping it.
    ASSERT_TRUE(KernelInputServerAvailable(why)) << "no kernel touchscreens here: " << why;
}

void KernelFixture::TearDown() {
    RealPanelFixture::TearDown();
    // A device left plugged would be the next test's: each test plugs its
    // own under numbers never used before.
    for (MockedTouchscreen &device : devices)
        if (device.fd >= 0)
            RemoveTouchscreen(device);
}

MockedTouchscreen &KernelFixture::Plug(const TouchscreenModel &model) {
    // umockdev cannot take a number again, even in a later test: the
    // numbers go on across the program.
    static int next = 20;
    devices.push_back(AddTouchscreen(next++, model));
    // The reference points into `devices`, so it holds only as long as that container leaves its
    // elements in place.
    return devices.back();
}

void KernelFixture::Unplug(MockedTouchscreen &device) {
    RemoveTouchscreen(device);
}

// The setup is a copy, so the device lists added here never reach the caller's. A fatal failure
// returns from this method alone: callers check HasFatalFailure before going on.
void KernelFixture::UseKernelServer(KernelServerSetup setup) {
    for (const MockedTouchscreen &device : devices) {
        if (device.fd < 0)
            continue;
        setup.devices.push_back(device.number);
        setup.names.push_back(device.model.name);
    }
    UseStartedServer(StartKernelInputServer(setup), setup.width, setup.height);
    for (const MockedTouchscreen &device : devices)
        if (device.fd >= 0) {
            ASSERT_GE(WaitForDevice(device.model.name), 0) << device.model.name;
        }
}

void KernelFixture::RestartWithKeptConfiguration() {
    std::string classes;
    // All kept files are joined into one text; an empty directory gives the new server no classes.
    for (const std::string &name : DirectoryEntries(SandboxPath("xorg.conf.d")))
        classes += ReadWholeFile(SandboxPath("xorg.conf.d") + "/" + name);
    StopServer();
    KernelServerSetup setup;
    setup.hotplug = true;
    setup.classes = classes;
    UseKernelServer(setup);
}

// Returns -1 if the device never shows up in time. Only an enabled slave attached to a master
// pointer counts, so a floating device is still waited for.
int KernelFixture::WaitForDevice(const std::string &name) {
    int id = -1;
    WaitFor([&] {
        int count = 0;
        XIDeviceInfo *info = XIQueryDevice(dpy, XIAllDevices, &count);
        // Reset on each try, so an id from an earlier query cannot outlive its device.
        id = -1;
        for (int i = 0; i < count; ++i)
            if (name == info[i].name && info[i].enabled && info[i].use == XISlavePointer)
                id = info[i].deviceid;
        XIFreeDeviceInfo(info);
        return id >= 0;
    });
    return id;
}

bool KernelFixture::WaitForNoDevice(const std::string &name) {
    return WaitFor([&] { return DeviceId(name) < 0; });
}

// Here x and y are raw panel readings, not pixels.
std::optional<Landing> KernelFixture::TouchAt(MockedTouchscreen &device, int x, int y) {
    return LandingOf(
        dpy, [&] { FingerDown(device, x, y); }, [&] { FingerUp(device); });
}

void KernelFixture::Tap(MockedTouchscreen &device, int x, int y) {
    FingerDown(device, x, y);
    FingerUp(device);
}

// Takes x in root window pixels and makes it relative to the area before scaling it to the range.
int KernelFixture::RawX(const TrueRange &range, double x, const ScreenArea &area, int maxX) {
    (void)maxX;
    return RawAt(x - area.x, range.left, range.right, area.width);
}

int KernelFixture::RawY(const TrueRange &range, double y, const ScreenArea &area, int maxY) {
    (void)maxY;
    return RawAt(y - area.y, range.top, range.bottom, area.height);
}

// Inverts the panel's true map, with readings first scaled by max + 1 to fractions. For the
// swapped panel with b = d = 0.9 and c = f = 0.05, det is -0.81 and the first row says u = 1.111 Y
// - 0.0556, which undoes Y = 0.9 u + 0.05. The two axes must be independent, or det is zero.
std::string MapFileFor(const PanelTruth &t, int max) {
    const double r = max + 1;
    const double a = t.a / r, b = t.b / r, c = t.c / r, d = t.d / r, e = t.e / r, f = t.f / r;
    const double det = a * e - b * d;
    const double ia = e / det, ib = -b / det, id = -d / det, ie = a / det;
    char text[256];
    std::snprintf(text, sizeof text, "%.9g %.9g %.9g %.9g %.9g %.9g\n", ia, ib, -(ia * c + ib * f),
                  id, ie, -(id * c + ie * f));
    return text;
}

std::pair<int, int> KernelFixture::RawOf(const PanelTruth &t, double x, double y,
                                         const ScreenArea &area, int maxX, int maxY) {
    const double u = (x - area.x) / area.width, v = (y - area.y) / area.height;
    const auto within = [](double reading, int max) {
        return static_cast<int>(std::lround(std::clamp(reading, 0.0, double(max))));
    };
    // For that swapped panel with max 4095, the point u = 0.05, v = 0.95 reads 3706.88 and 389.12,
    // so (3707, 389). Readings past the panel's edge are clamped to it.
    return {within(t.a * u + t.b * v + t.c, maxX), within(t.d * u + t.e * v + t.f, maxY)};
}

int KernelFixture::WorstLandingOnGrid(MockedTouchscreen &device, const PanelTruth &truth,
                                      const ScreenArea &area, const char *when) {
    const LandingSpread spread =
        SpreadOfLandings(area, {0.05, 0.275, 0.5, 0.725, 0.95}, {0.05, 0.275, 0.5, 0.725, 0.95},
                         [&](double x, double y) {
                             const auto [rx, ry] =
                                 RawOf(truth, x, y, area, device.model.maxX, device.model.maxY);
                             return TouchAt(device, rx, ry);
                         });
    if (!spread.allLanded) {
        ADD_FAILURE() << "a touch made no press";
        // The failure above does not stop the test; a whole width returned also breaks the
        // caller's bound of a few pixels.
        return area.width;
    }
    std::printf("  %s: %d px off at worst on the grid (%.3f px from the touched point)\n", when,
                spread.worstPixels, spread.worstExact);
    return spread.worstPixels;
}

int KernelFixture::WorstLanding(MockedTouchscreen &device, const TrueRange &range,
                                const ScreenArea &area, const char *when) {
    const LandingSpread spread = SpreadOfLandings(
        area, {0.03, 0.35, 0.65, 0.97}, {0.03, 0.5, 0.97}, [&](double x, double y) {
            return TouchAt(device, RawX(range, x, area, device.model.maxX),
                           RawY(range, y, area, device.model.maxY));
        });
    if (!spread.allLanded) {
        ADD_FAILURE() << "a touch made no press";
        return area.width;
    }
    std::printf("  %s: %d px off at worst (%.3f px from the touched point)\n", when,
                spread.worstPixels, spread.worstExact);
    return spread.worstPixels;
}

// Runs the program from start to a successful end, with `miss` shifting one cross's touch.
void KernelFixture::Calibrate(const PanelProfile &profile, MockedTouchscreen &device,
                              const TrueRange &range, const ScreenArea &area, CrossMiss miss) {
    StartProgram(profile.programName);
    TouchCrosses(profile, device, range, area, miss);
    if (HasFatalFailure())
        return;
    auto end = WaitForEnd(run);
    ASSERT_TRUE(end && end->exited);
    ASSERT_EQ(end->status, 0) << StandardError(run);
    // Touches from now on must reach the root window, not the program's.
    ASSERT_TRUE(WaitFor([&] { return FindCalibrationWindow(dpy) == None; }));
}

void KernelFixture::TouchCrosses(const PanelProfile &profile, MockedTouchscreen &device,
                                 const TrueRange &range, const ScreenArea &area, CrossMiss miss,
                                 std::vector<Window> *shownBeforeLastTouch) {
    for (int point = 0; point < 2; ++point) {
        const ScreenImage expected = ExpectedCalibrationScreen(dpy, profile, area, point);
        // Each touch waits for its cross to be drawn, so it cannot arrive before the program is
        // ready for it.
        ASSERT_TRUE(WaitForScreen(dpy, expected,
                                  std::string(profile.programName) + "-kernel-point" +
                                      std::to_string(point)))
            << StandardError(run);
        const bool missed = point == miss.point;
        // `missed` counts as 0 or 1: CrossMiss(1, 40, 0) moves only the second touch, 40 px right.
        double x = area.x + area.width * profile.u[point] / profile.PanelXmax + missed * miss.dx;
        double y = area.y + area.height * profile.v[point] / profile.PanelYmax + missed * miss.dy;
        // Listed before the tap, since the program may end and take its windows away after it.
        if (point == 1 && shownBeforeLastTouch)
            *shownBeforeLastTouch = OverrideRedirectWindows(dpy);
        Tap(device, RawX(range, x, area, device.model.maxX),
            RawY(range, y, area, device.model.maxY));
    }
}
