/*
 * Runs a headless compositor, sway or cage, against a mocked touch panel and measures where
 * touches come out on its Xwayland. UseSway or UseCage comes first: it plugs the panel, starts the
 * compositor and opens the two Xwayland connections the later methods read. Touch positions start
 * as pixels of an output, pass through RawFor to become raw panel readings, and return as X
 * events. A rule reaches the panel when it is plugged, so new calibrations go through Replug or
 * RestartCage. Whether cage.pid is positive decides which compositor the waiting methods ask.
 */
#include "SwayFixture.h"

#include "harness/CheckCrosses.h"

#include "e2e/apply/CalibrationPicture.h"
#include "harness/ScreenImage.h"
#include "harness/UdevRuleEngine.h"
#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"

#include <X11/extensions/XInput2.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Measured on sway 1.7: the output's turn of the panel's normalised
// reading, after libinput's matrix. A quarter turn, "90", takes (x, y) to
// (y, 1 - x); "flipped" mirrors x first.
const SwayTransform Normal{"normal", {1, 0, 0, 0, 1, 0}};
// Both rows of a matrix hold a single 1 or -1, so the determinant is 1 or -1 and Unturn can divide
// by it. Under "90" a reading of (0.25, 0.1) gives u = 0.1 and v = -0.25 + 1 = 0.75.
const SwayTransform Transforms[8] = {
    Normal,
    {"90", {0, 1, 0, -1, 0, 1}},
    {"180", {-1, 0, 1, 0, -1, 1}},
    {"270", {0, -1, 1, 1, 0, 0}},
    {"flipped", {-1, 0, 1, 0, 1, 0}},
    {"flipped-90", {0, -1, 1, -1, 0, 1}},
    {"flipped-180", {1, 0, 0, 0, -1, 1}},
    {"flipped-270", {0, 1, 0, 1, 0, 0}},
};

namespace {

// Where a reading in the output's frame comes from in the panel's: the
// inverse of the turn, an orthogonal map of the unit square.
void Unturn(const SwayTransform &t, double u, double v, double &x, double &y) {
    // The offset comes off first, then the 2x2 part is inverted by its determinant. For "90" and
    // (0.1, 0.75): det = 1, du = 0.1, dv = -0.25, which gives back x = 0.25 and y = 0.1.
    const double *m = t.m;
    const double det = m[0] * m[4] - m[1] * m[3];
    const double du = u - m[2], dv = v - m[5];
    x = (m[4] * du - m[1] * dv) / det;
    y = (-m[3] * du + m[0] * dv) / det;
}

// A window read back may be gone by then, the program having ended: the
// picture is then empty and differs, rather than Xlib ending the tests.
int NoteXError(Display *dpy, XErrorEvent *error) {
    char text[256];
    XGetErrorText(dpy, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error on the tests' own connection: %s\n", text);
    return 0;
}

} // namespace

void SwayFixture::SetUp() {
    KernelFixture::SetUp();
    // Xlib keeps one error handler for the whole process, so this covers both connections
    // JoinXwayland opens later.
    XSetErrorHandler(NoteXError);
    // A rule left by an earlier test would calibrate this one's panel. The removal also has to
    // come first because create_directories returns false for a directory that already exists,
    // which would fail the assertion.
    std::filesystem::remove_all(RulesDir());
    ASSERT_TRUE(std::filesystem::create_directories(RulesDir()));
    panelModel.name = "Zelcal USB Touchscreen";
    panelModel.maxX = panelModel.maxY = 4095;
    panelModel.multiTouch = true;
}

// Clients go before their server: Xlib's default reaction to a broken connection is to end the
// process, so LeaveXwayland has to run while the compositor is still up.
void SwayFixture::TearDown() {
    KillProgram(run);
    KillProgram(watcher);
    LeaveXwayland();
    StopSway(sway);
    StopCage(cage);
    KernelFixture::TearDown();
}

std::string SwayFixture::RulesDir() {
    return ZELCAL_SANDBOX_RULES;
}

// Keeps a panel that is already plugged, so a restart does not add a second one. The outputs are
// stored because OutputArea waits for that many monitors and RestartSway starts with them again.
void SwayFixture::UseSway(const std::vector<SwayOutput> &wanted, bool plugPanel) {
    outputs = wanted;
    if (!panel && plugPanel)
        panel = &Plug(panelModel);
    // A device with a negative fd is unplugged but still in the list, so the open ones are counted
    // rather than the list's size.
    int plugged = 0;
    for (const MockedTouchscreen &device : devices)
        plugged += device.fd >= 0;
    sway = StartSway(outputs, plugged > 0);
    xwSession = sway.session;
    // A failed assertion in there returns from JoinXwayland alone; a test that must stop on it has
    // to check HasFatalFailure.
    JoinXwayland(sway.display, plugged);
}

void SwayFixture::UseCage(bool plugPanel) {
    // cage's headless output, as wlroots makes it.
    outputs = {{1280, 720}};
    if (!panel && plugPanel)
        panel = &Plug(panelModel);
    int plugged = 0;
    for (const MockedTouchscreen &device : devices)
        plugged += device.fd >= 0;
    cage = StartCage();
    xwSession = cage.session;
    JoinXwayland(cage.display, plugged);
}

// Needs a plugged panel. The model is copied and the rules are run while the old device still
// exists, since both read it; UseCage then finds the new panel in place and does not plug another.
void SwayFixture::RestartCage() {
    LeaveXwayland();
    StopCage(cage);
    TouchscreenModel model = panel->model;
    model.udevCalibration = PropertyAfterRules(*panel, RulesDir(), "LIBINPUT_CALIBRATION_MATRIX",
                                               SandboxPath("run-rules.d"));
    Unplug(*panel);
    panel = &Plug(model);
    UseCage();
}

// The null checks let TearDown call this after a failed or absent start. Closing xw also makes the
// server destroy the catcher, so that window's id means nothing until the next JoinXwayland.
void SwayFixture::LeaveXwayland() {
    if (xw)
        XCloseDisplay(xw);
    xw = nullptr;
    if (touches)
        XCloseDisplay(touches);
    touches = nullptr;
}

void SwayFixture::JoinXwayland(const std::string &display, int plugged) {
    ASSERT_TRUE(WaitForCompositorTouch(plugged)) << "the compositor never had the panels";
    xwDisplay = display;
    xw = XOpenDisplay(display.c_str());
    ASSERT_NE(xw, nullptr) << "cannot connect to Xwayland on " << display;
    // cage hands Xwayland the panels there at its start with their first
    // touch only.
    if (plugged > 0 && cage.pid <= 0) {
        ASSERT_TRUE(WaitForXwaylandTouch()) << "Xwayland never had the panel";
    }
    // A second connection has its own event queue, so UserTouch can drain and read it without
    // taking events that TouchAt expects on xw.
    touches = XOpenDisplay(display.c_str());
    ASSERT_NE(touches, nullptr) << "cannot connect to Xwayland on " << display;
    // Raw events come to every client that asks, whichever window takes
    // the touch.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    // Listening for ends rather than beginnings means that the finger is up again by the time
    // UserTouch sees an event.
    XISetMask(bits, XI_RawTouchEnd);
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask raw{XIAllDevices, sizeof bits, bits};
    XISelectEvents(touches, DefaultRootWindow(touches), &raw, 1);
    // Makes sure the server has handled the selection before a test touches anything; a touch
    // ahead of it would go unheard.
    XSync(touches, False);
    Screen *screen = ScreenOfDisplay(xw, 0);
    XSetWindowAttributes attributes{};
    // Keeps the window manager from placing or resizing the window, so it stays at the root's
    // origin.
    attributes.override_redirect = True;
    attributes.background_pixel = screen->white_pixel;
    // The button masks feed TouchAt; StructureNotifyMask is what brings the MapNotify awaited
    // below.
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    // Larger than any layout of the tests: whatever the outputs, it is
    // under every touch.
    catcher =
        XCreateWindow(xw, screen->root, 0, 0, 4096, 4096, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapWindow(xw, catcher);
    XSync(xw, False);
    XEvent event;
    ASSERT_TRUE(WaitFor([&] {
        while (XPending(xw)) {
            XNextEvent(xw, &event);
            if (event.type == MapNotify)
                return true;
        }
        return false;
    }));
}

// The panel stays plugged throughout, so it keeps the properties it was last plugged with; a rule
// written since then needs Replug.
void SwayFixture::RestartSway() {
    LeaveXwayland();
    StopSway(sway);
    UseSway(outputs);
}

void SwayFixture::Sway(const std::vector<std::string> &arguments) {
    bool ok = false;
    std::string said = Swaymsg(sway, arguments, &ok);
    ASSERT_TRUE(ok) << said;
}

void SwayFixture::ConfigureSway(const std::vector<std::string> &lines) {
    std::ofstream configuration(sway.dir + "/sway.conf", std::ios::app);
    for (const std::string &line : lines)
        configuration << line << "\n";
    // Closing flushes the lines to disk; a reload before that could read the file without them.
    configuration.close();
    Sway({"reload"});
}

void SwayFixture::MapPanel(int output, const SwayTransform &transform) {
    const std::string name = "HEADLESS-" + std::to_string(output);
    Sway({"output", name, "transform", transform.name});
    // The type selector matches all touch devices, so with several panels plugged they all go to
    // this output.
    Sway({"input", "type:touch", "map_to_output", name});
}

ScreenArea SwayFixture::OutputArea(int number, std::string *name) {
    // Xwayland names its outputs for itself; HEADLESS-<number> is the one of
    // that rank from the left.
    struct Named {
        ScreenArea area;
        std::string name;
    };
    std::vector<Named> areas;
    WaitFor([&] {
        // Each try starts over, or monitors read in an earlier try would be counted twice.
        areas.clear();
        FILE *pipe = popen(("DISPLAY=" + xwDisplay + " xrandr --listactivemonitors").c_str(), "r");
        char line[512];
        while (pipe && std::fgets(line, sizeof line, pipe)) {
            int width, height, x, y;
            char output[128];
            const char *at = std::strchr(line, ':');
            // Takes the text after the colon: " +*NAME 1280/338x720/190+0+0 NAME" yields 1280,
            // 720, 0, 0 and the name, skipping the millimetres. The heading "Monitors: 1" has a
            // colon too, but nothing follows its number, so it fails the count of five.
            if (!at || std::sscanf(at + 1, " %*s %d/%*dx%d/%*d+%d+%d %127s", &width, &height, &x,
                                   &y, output) != 5)
                continue;
            areas.push_back({{x, y, width, height}, output});
        }
        if (pipe)
            pclose(pipe);
        return static_cast<int>(areas.size()) == static_cast<int>(outputs.size());
    });
    // Ranks rest on x alone, so the outputs have to lie side by side: those at x = 0 and x = 1280
    // become numbers 1 and 2.
    std::sort(areas.begin(), areas.end(),
              [](const Named &a, const Named &b) { return a.area.x < b.area.x; });
    // Also reached when the wait above ran out with too few monitors; the caller then gets an
    // empty area and `name` is left untouched.
    if (number < 1 || number > static_cast<int>(areas.size()))
        return ScreenArea{0, 0, 0, 0};
    if (name)
        *name = areas[number - 1].name;
    return areas[number - 1].area;
}

// Asserts nothing about the outcome, so a test can also use it for runs that are meant to fail.
ApplyRun SwayFixture::ApplyOnXwayland(const std::vector<std::string> &arguments) {
    ProgramOptions options;
    options.display = xwDisplay;
    options.environment = xwSession;
    options.arguments = arguments;
    return RunApply(options);
}

void SwayFixture::ApplyRule(const std::string &program, const std::vector<std::string> &more) {
    std::vector<std::string> arguments = {"--udev"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.push_back(program);
    ProgramOptions options;
    options.display = xwDisplay;
    options.environment = xwSession;
    options.arguments = arguments;
    // Taken before the program starts, so that its check window stands out as new; the catcher is
    // override-redirect as well and would otherwise be mistaken for it.
    const std::vector<Window> before = OverrideRedirectWindows(xw);
    RunningProgram apply =
        ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-apply", options);
    // A new calibration: its rule is in /run, its check on the screen, and
    // no udevd here to add the panel again; the replug, then the finger.
    ProgramEnd ended;
    bool done = false;
    Window check = None;
    // Ends on whichever comes first, the program's exit or its check window. An exit leaves its
    // status in `ended`, which the code after the branch examines.
    ASSERT_TRUE(WaitFor([&] {
        done = !StillRunning(apply, &ended);
        return done || (check = NewOverrideRedirectWindow(xw, before)) != None;
    }));
    if (!done) {
        Replug();
        // A fatal failure inside Replug returns from Replug only, so it has to be passed on here.
        if (HasFatalFailure())
            return;
        // FingerOn must have been called earlier in the test for this to be set.
        ASSERT_TRUE(finger) << "zelcal-apply shows a check, and the test has no finger for it";
        ASSERT_GT(TouchCheckCrosses(xw, check, [&](int, double x, double y) { finger(x, y); }), 0)
            << "the check shows no cross";
        auto end = WaitForEnd(apply);
        ASSERT_TRUE(end && end->exited);
        ASSERT_EQ(end->status, 0) << StandardError(apply);
        EXPECT_NE(StandardOutput(apply).find("kept the new calibration"), std::string::npos)
            << StandardOutput(apply);
        return;
    }
    ASSERT_TRUE(ended.exited);
    ASSERT_EQ(ended.status, 0) << StandardError(apply);
    Replug();
}

void SwayFixture::Replug() {
    TouchscreenModel model = panel->model;
    model.udevCalibration = PropertyAfterRules(*panel, RulesDir(), "LIBINPUT_CALIBRATION_MATRIX",
                                               SandboxPath("run-rules.d"));
    Unplug(*panel);
    // The counts 0 and 1 take in all plugged devices, so this panel has to be the only one.
    ASSERT_TRUE(WaitForCompositorTouch(0));
    // Seeing the touch go first matters: otherwise the last wait could be satisfied by the old
    // device's state, before the new one is ready.
    ASSERT_TRUE(WaitForXwaylandTouch(false));
    panel = &Plug(model);
    ASSERT_TRUE(WaitForCompositorTouch(1));
    ASSERT_TRUE(WaitForXwaylandTouch());
}

void SwayFixture::UserTouch(int x, int y) {
    XEvent event;
    // Drops events of earlier touches, which would otherwise count as the arrival of this one.
    while (XPending(touches))
        XNextEvent(touches, &event);
    // Once more at most: the compositor loses one at the most.
    for (int tries = 0; tries < 2; ++tries) {
        // The count before the touch is the baseline. If it rises, the wait ends early and the
        // loop touches again; on sway it stays 0, so only an event or the timeout ends the wait.
        const int lost = LostTouches();
        FingerDown(*panel, x, y);
        FingerUp(*panel);
        bool got = false;
        WaitFor([&] {
            while (!got && XPending(touches)) {
                XNextEvent(touches, &event);
                got = event.type == GenericEvent;
            }
            return got || LostTouches() > lost;
        });
        if (got)
            return;
    }
    ADD_FAILURE() << "the screen never got the touch at " << x << ", " << y;
}

int SwayFixture::LostTouches() const {
    return cage.pid > 0 ? CageLostTouches(cage) : 0;
}

bool SwayFixture::WaitForCompositorTouch(int count) {
    if (cage.pid <= 0)
        return WaitForSwayTouch(sway, count);
    return WaitFor([&] {
        int read = 0;
        for (const MockedTouchscreen &device : devices)
            read += device.fd >= 0 && CageReads(cage, device.number);
        return read == count;
    });
}

bool SwayFixture::WaitForXwaylandTouch(bool enabled) {
    return WaitFor([&] {
        int count = 0, on = 0;
        XIDeviceInfo *info = XIQueryDevice(xw, XIAllDevices, &count);
        for (int i = 0; i < count; ++i) {
            // Master pointers are skipped because they take on the classes of whichever slave was
            // used last, and so say nothing about the touch device itself.
            if (info[i].use != XISlavePointer && info[i].use != XIFloatingSlave)
                continue;
            for (int k = 0; k < info[i].num_classes; ++k)
                on += info[i].classes[k]->type == XITouchClass && info[i].enabled;
        }
        XIFreeDeviceInfo(info);
        return (on > 0) == enabled;
    });
}

// The catcher selects core button events, so the touch shows up as the press and release the
// server emulates for it. The first press gives the place; without a release in time the result is
// empty, even if a press came.
std::optional<PixelLanding> SwayFixture::TouchAt(int x, int y) {
    XEvent event;
    while (XPending(xw))
        XNextEvent(xw, &event);
    FingerDown(*panel, x, y);
    FingerUp(*panel);
    std::optional<PixelLanding> pressed;
    bool released = WaitFor([&] {
        while (XPending(xw)) {
            XNextEvent(xw, &event);
            if (event.type == ButtonPress && !pressed)
                pressed = PixelLanding{event.xbutton.x_root, event.xbutton.y_root};
            if (event.type == ButtonRelease)
                return true;
        }
        return false;
    });
    return released ? pressed : std::nullopt;
}

void SwayFixture::RawFor(double px, double py, const ScreenArea &area,
                         const SwayTransform &transform, const TrueRange &range, int &x,
                         int &y) const {
    // The axis has maxX + 1 steps, 4096 here, and the same figure scales y, so the panel must have
    // equal maxima.
    const double max = panel->model.maxX + 1.0;
    // Where the worn panel reads, in the output's frame, normalised.
    const double qx = (px - area.x) / area.width, qy = (py - area.y) / area.height;
    // With left = 200, right = 3900 and a finger halfway across, u = 2050 / 4096. Untransformed
    // that is raw x = 2050; under "180" it is 4096 - 2050 = 2046.
    const double u = (range.left + qx * (range.right - range.left)) / max;
    const double v = (range.top + qy * (range.bottom - range.top)) / max;
    double nx, ny;
    Unturn(transform, u, v, nx, ny);
    // A finger at the far edge can give 4096, one above the highest reading, hence the clamp.
    x = std::clamp(static_cast<int>(std::lround(nx * max)), 0, panel->model.maxX);
    y = std::clamp(static_cast<int>(std::lround(ny * max)), 0, panel->model.maxY);
}

void SwayFixture::FingerOn(const ScreenArea &area, const SwayTransform &transform,
                           const TrueRange &range) {
    // `transform` is held by reference and must outlive the finger, as the entries of Transforms
    // do; area and range are copied. The panel is looked up at touch time, so the finger still
    // works after ApplyRule has replugged it.
    finger = [this, area, &transform, range](double x, double y) {
        int rx, ry;
        RawFor(x, y, area, transform, range, rx, ry);
        FingerDown(*panel, rx, ry);
        FingerUp(*panel);
    };
}

int SwayFixture::WorstLanding(const ScreenArea &area, const SwayTransform &transform,
                              const TrueRange &range, const char *when, double edge) {
    int worst = 0;
    for (double fx : {edge, 0.35, 0.65, 1 - edge}) {
        for (double fy : {edge, 0.5, 1 - edge}) {
            const int px = area.x + static_cast<int>(fx * area.width);
            const int py = area.y + static_cast<int>(fy * area.height);
            int x, y;
            // Aims at the pixel's centre, so a small rounding of the raw reading does not tip the
            // landing into the neighbouring pixel.
            RawFor(px + 0.5, py + 0.5, area, transform, range, x, y);
            auto landed = TouchAt(x, y);
            if (!landed) {
                std::printf("  %s: no press at %d, %d\n", when, px, py);
                return area.width;
            }
            // The larger of the two axis errors counts, not the diagonal: 3 px across and 4 px
            // down make 4.
            worst = std::max({worst, std::abs(landed->x - px), std::abs(landed->y - py)});
        }
    }
    std::printf("  %s: %d px off at worst\n", when, worst);
    return worst;
}

Window SwayFixture::CalibrationWindowOnXwayland() {
    // The program's window, the topmost but the tests' own.
    Window window = None;
    WaitFor([&] {
        window = None;
        // The catcher has to be passed over, as it is override-redirect too and there from the
        // start. The last other window in the list wins.
        for (Window w : OverrideRedirectWindows(xw))
            if (w != catcher)
                window = w;
        return window != None;
    });
    return window;
}

void SwayFixture::TouchCrossesOnXwayland(const PanelProfile &profile, const ScreenArea &area,
                                         const SwayTransform &transform, const TrueRange &range,
                                         RunningProgram &program, double miss) {
    const Window window = CalibrationWindowOnXwayland();
    ASSERT_NE(window, None) << StandardError(program);
    for (int point = 0; point < 2; ++point) {
        const ScreenImage expected = ExpectedCalibrationScreen(xw, profile, area, point);
        // The touch waits until the window shows this point's picture, so it cannot come before
        // the program is ready for that cross.
        ASSERT_TRUE(WaitForWindow(xw, window, expected,
                                  std::string(profile.programName) + "-sway-" + transform.name +
                                      "-point" + std::to_string(point)))
            << StandardError(program);
        // A cross at a quarter of PanelXmax on a 1280 px wide area at 0 lies at x = 320. The
        // factor `point` is 0 for the first cross, so `miss` shifts the second alone.
        const double x = area.x + area.width * profile.u[point] / profile.PanelXmax + point * miss;
        const double y = area.y + area.height * profile.v[point] / profile.PanelYmax + point * miss;
        int rx, ry;
        RawFor(x, y, area, transform, range, rx, ry);
        // The program's window takes this touch, not the catcher, so its arrival is confirmed
        // through raw events instead of TouchAt.
        UserTouch(rx, ry);
    }
}

void SwayFixture::CalibrateOnXwayland(const PanelProfile &profile, const ScreenArea &area,
                                      const SwayTransform &transform, const TrueRange &range,
                                      double miss) {
    ProgramOptions options;
    options.display = xwDisplay;
    options.environment = xwSession;
    run = ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/" + profile.programName, options);
    TouchCrossesOnXwayland(profile, area, transform, range, run, miss);
    // The program may still be running at this point; it is kept in `run`, which TearDown kills.
    if (HasFatalFailure())
        return;
    auto end = WaitForEnd(run);
    ASSERT_TRUE(end && end->exited);
    ASSERT_EQ(end->status, 0) << StandardError(run);
}
