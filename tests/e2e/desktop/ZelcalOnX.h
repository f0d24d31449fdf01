#pragma once

// Before any X header, through the fixture: Xlib's macros would break it.
#include "e2e/kernel/KernelFixture.h"

#include "ZelcalAsUser.h"
#include "e2e/apply/CalibrationPicture.h"
#include "harness/CheckCrosses.h"
#include "harness/FakeInput.h"
#include "harness/FileContents.h"
#include "harness/ScreenImage.h"
#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

// zelcal on X, as its tests and its benchmark drive it: a real X.Org server
// with a kernel touchscreen read by libinput, and polkit for real.

inline constexpr int CalibratedBound = 2;
inline const ScreenArea Whole{0, 0, 1024, 768};
// A worn calibration in the program's own units, finished (the flag 1), as
// a calibration program leaves it: close enough that the
// crosses' touches land where the program takes them.
inline std::string OldCalibration(const PanelProfile &profile) {
    const double scale = (profile.PanelXmax + 1) / 1024;
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d 1", static_cast<int>(40 * scale),
                  static_cast<int>(990 * scale), static_cast<int>(60 * scale),
                  static_cast<int>(980 * scale));
    return text;
}

inline bool Exists(const std::string &path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

inline TouchscreenModel Panel(int maxX, const std::string &name = "Zelcal USB Touchscreen") {
    TouchscreenModel model;
    model.name = name;
    model.maxX = model.maxY = maxX;
    return model;
}

// The readings of a worn panel at the screen's edges, for its raw range.
inline TrueRange WornRange(int max) {
    const double scale = (max + 1) / 1024.0;
    return {60 * scale, 980 * scale, 30 * scale, 1010 * scale};
}

// zelcal on X, started by the session's user, with a kernel touchscreen
// read by libinput and polkit for real.
class ZelcalOnX : public KernelFixture {
  protected:
    // A server with the panel, and an old calibration applied and so
    // confirmed, where there is one.
    void Ready(const TouchscreenModel &model, const PanelProfile &old) {
        panel = &Plug(model);
        range = WornRange(model.maxX);
        truth = TruthOf(range);
        KernelServerSetup setup;
        setup.hotplug = true;
        UseKernelServer(setup);
        if (HasFatalFailure())
            return;
        ZelcalUsers();
        // Every program has a calibration: only the panel's own range tells
        // which fits it.
        for (const PanelProfile *profile : PanelProfiles)
            WriteConfirmedDataFile(profile->programName, OldCalibration(*profile));
        std::string err;
        ASSERT_EQ(Apply({old.programName}, &err).status, 0) << err;
        oldMatrix = MatrixOf(model.name);
    }

    // A server with two 10-bit panels told apart by their serials and
    // ports, left and right; the right one is `panel`. Returns the left.
    MockedTouchscreen &TwoPanels() {
        MockedTouchscreen &left = Plug(Panel(1023, "Zelcal Left Touchscreen"));
        TouchscreenModel right = Panel(1023, "Zelcal Right Touchscreen");
        right.serial = "ZC0002";
        right.phys = "usb-0000:00:14.0-2/input0";
        panel = &Plug(right);
        range = WornRange(1023);
        truth = TruthOf(range);
        KernelServerSetup setup;
        setup.hotplug = true;
        UseKernelServer(setup);
        return left;
    }

    // Then zelcalpu's calibration confirmed and applied on the right one
    // (`panel`) alone, its matrix noted as the old one.
    void TheRightOneCalibrated() {
        ZelcalUsers();
        WriteConfirmedDataFile("zelcalpu", OldCalibration(PROFILE_10BIT));
        std::string err;
        ASSERT_EQ(Apply({"--device", panel->model.name, "zelcalpu"}, &err).status, 0) << err;
        oldMatrix = MatrixOf(panel->model.name);
    }

    // zelcal as the user, the password answered with `password`.
    void Start(const std::string &password, const std::vector<std::string> &arguments = {}) {
        zelcal = StartZelcalAsUser(server->display, password, arguments, {});
        NoteKind(arguments);
    }

    // The calibration zelcal makes with these arguments: the whole map,
    // unless a program is named.
    void NoteKind(const std::vector<std::string> &arguments) {
        kind = &PROFILE_WHOLE_MAP;
        for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
            if (arguments[i] == "--program" && ProfileNamed(arguments[i + 1].c_str()))
                kind = ProfileNamed(arguments[i + 1].c_str());
    }

    // The user calibrates as zelcal asks: the targets of the whole map,
    // each `miss` pixels off each way (all alike, as a user who misjudges
    // the crosses the same way each time: no touch contradicts the others,
    // and the check finds it out), or the crosses of the program named, the
    // second `miss` pixels off each way; then waits for the check and its
    // first cross.
    void CalibrateAndWaitForCheck(const PanelProfile &profile, double miss = 0) {
        if (kind->wholeMap) {
            CalibrateMapAndWaitForCheck([miss](int) { return std::make_pair(miss, miss); });
            return;
        }
        std::vector<Window> before;
        TouchCrosses(profile, *panel, range, Whole, miss, &before);
        if (HasFatalFailure())
            return;
        lastTouch = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitFor([&] {
            return (check = NewOverrideRedirectWindow(dpy, before)) != None ||
                   !StillRunning(zelcal);
        }));
        ASSERT_NE(check, None) << Said();
        ASSERT_TRUE(WaitForRedCross(dpy, check)) << "the check shows no cross";
    }

    // zelcal's first cross, as the kind of calibration it makes shows it:
    // the first target of the whole map, or the program's own screen.
    void WaitForFirstCross(const std::string &name) {
        if (kind->wholeMap) {
            WaitForMapScreen();
            return;
        }
        ASSERT_TRUE(WaitForScreen(dpy, ExpectedCalibrationScreen(dpy, *kind, Whole, 0), name))
            << Said();
    }

    // zelcal's calibration of the whole map, once it shows its first target.
    void WaitForMapScreen() {
        const std::vector<Window> before = OverrideRedirectWindows(dpy);
        ASSERT_TRUE(WaitFor([&] {
            return (mapScreen = NewOverrideRedirectWindow(dpy, before)) != None ||
                   !StillRunning(zelcal);
        }));
        ASSERT_NE(mapScreen, None) << Said();
        ASSERT_TRUE(WaitForRedCross(dpy, mapScreen))
            << "the calibration shows no cross; " << Said();
    }

    // The user touches the targets of zelcal's calibration of the whole
    // map as they show, where they are for real through `truth` but for
    // `off` (pixels beside the target, by the touch's number: a misplaced
    // touch), until its screen has gone. The windows shown just before the
    // last touch go to `shownBeforeLastTouch`: what comes after it is new.
    void TouchTheMap(const std::function<std::pair<double, double>(int touch)> &off = nullptr,
                     std::vector<Window> *shownBeforeLastTouch = nullptr) {
        if (mapScreen == None)
            WaitForMapScreen();
        if (HasFatalFailure())
            return;
        touches = TouchMapCrosses(dpy, mapScreen, [&](int touch, double x, double y) {
            const auto [dx, dy] = off ? off(touch) : std::pair<double, double>{0, 0};
            if (shownBeforeLastTouch)
                *shownBeforeLastTouch = OverrideRedirectWindows(dpy);
            const auto [rx, ry] =
                RawOf(truth, x + dx, y + dy, Whole, panel->model.maxX, panel->model.maxY);
            Tap(*panel, rx, ry);
            lastTouch = std::chrono::steady_clock::now();
        });
        mapScreen = None;
    }

    // The same, then the check and its first cross waited for.
    void CalibrateMapAndWaitForCheck(
        const std::function<std::pair<double, double>(int touch)> &off = nullptr) {
        std::vector<Window> shown = OverrideRedirectWindows(dpy);
        TouchTheMap(off, &shown);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(WaitFor([&] {
            return (check = NewOverrideRedirectWindow(dpy, shown)) != None || !StillRunning(zelcal);
        }));
        ASSERT_NE(check, None) << Said();
        ASSERT_TRUE(WaitForRedCross(dpy, check)) << "the check shows no cross";
    }

    // The finger on each of the check's crosses in turn, where it is for
    // real; a touch that misses ends the check.
    void TouchTheCrosses() {
        TouchCheckCrosses(dpy, check, [&](int, double x, double y) {
            const auto [rx, ry] = RawOf(truth, x, y, Whole, panel->model.maxX, panel->model.maxY);
            Tap(*panel, rx, ry);
        });
    }

    ProgramEnd End() {
        auto end = WaitForEnd(zelcal, std::chrono::seconds(60));
        EXPECT_TRUE(end && end->exited)
            << (end ? "ended by signal " + std::to_string(end->signal) : "never ended") << "\n"
            << Said();
        return end.value_or(ProgramEnd{});
    }

    std::string Said() {
        return "stdout: " + StandardOutput(zelcal) + "\nstderr: " + StandardError(zelcal) +
               "\nterminal: " + TerminalText(zelcal);
    }

    // The old calibration, all of it: the data file, the matrix, no
    // configuration, no record of a check.
    // No calibration of the whole map either, where none was before.
    void OldIsInEffect(const PanelProfile &old) {
        EXPECT_EQ(ReadWholeFile(DataPath(old.programName)), OldCalibration(old));
        EXPECT_EQ(MatrixOf(panel->model.name), oldMatrix);
        for (const PanelProfile *any : {&old, &PROFILE_WHOLE_MAP}) {
            EXPECT_FALSE(Exists(SandboxPath("xorg.conf.d") + "/99-" + any->programName + ".conf"));
            EXPECT_FALSE(Exists(SandboxPath("state") + "/" + any->programName + ".pending"));
        }
        EXPECT_FALSE(Exists(DataPath("zelcal")));
    }

    MockedTouchscreen *panel = nullptr;
    TrueRange range{};
    // What the panel reads where it is touched: `range`'s, unless a test
    // has it lie otherwise.
    PanelTruth truth{};
    std::vector<float> oldMatrix;
    RunningProgram zelcal;
    Window check = None;
    // The calibration zelcal makes: the whole map, unless a program is named.
    const PanelProfile *kind = &PROFILE_WHOLE_MAP;
    Window mapScreen = None; // the calibration of the whole map, while it shows
    int touches = 0;         // of the calibration of the whole map
    // The calibration's last touch: the program's second, or the whole map's
    // last, as the finger lifted.
    std::chrono::steady_clock::time_point lastTouch;
};
