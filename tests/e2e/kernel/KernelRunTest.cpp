#include "KernelFixture.h"

#include "harness/FileContents.h"
#include "harness/ScreenImage.h"
#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"
#include "screen/CrossGeometry.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <cstdio>

namespace {

constexpr int CalibratedBound = 2;
const std::vector<float> Identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
const TrueRange Worn{60, 980, 30, 1010};
const ScreenArea Whole{0, 0, 1024, 768};

TouchscreenModel UsbPanel(const char *name = "Zelcal USB Touchscreen", bool multiTouch = false) {
    TouchscreenModel model;
    model.name = name;
    model.maxX = model.maxY = 1023;
    model.multiTouch = multiTouch;
    return model;
}

KernelServerSetup Hotplug(const std::string &classes = "") {
    KernelServerSetup setup;
    setup.hotplug = true;
    setup.classes = classes;
    return setup;
}

// A second touchscreen, told apart from the first by its name and serial.
TouchscreenModel OtherUsbPanel() {
    TouchscreenModel model = UsbPanel("Zelcal Other Touchscreen");
    model.serial = "ZC0002";
    return model;
}

class KernelRunTest : public KernelFixture {
  protected:
    // A server that takes panels as they come, the USB panel plugged in
    // first where `plugged`, a data file off from the panel, and a watcher
    // run with `arguments`.
    void Watch(bool plugged, const std::vector<std::string> &arguments) {
        if (plugged)
            Plug(UsbPanel());
        UseKernelServer(Hotplug());
        if (HasFatalFailure())
            return;
        WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
        StartWatcher(arguments);
    }
};

// A real X.Org server is no Xwayland, whatever a panel calls itself: a
// touchscreen named as Xwayland names its stand-ins is calibrated as any
// other, and the programs check its mapping.
TEST_F(KernelRunTest, APanelNamedLikeXwaylandsIsStillAPanel) {
    Plug(UsbPanel("xwayland-touch kiosk"));
    UseKernelServer(Hotplug());
    if (HasFatalFailure())
        return;
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    std::string err;
    ASSERT_EQ(Apply({"--reset"}, &err).status, 0) << err;
    // The mapping alone is not the data file's: said before the first cross.
    StartProgram("zelcalpu");
    auto end = WaitForEnd(run);
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 1);
    EXPECT_EQ(StandardError(run), "zelcalpu: 'xwayland-touch kiosk' is not mapped as " +
                                      DataPath("zelcalpu") +
                                      " assumes, and the calibration would be wrong; put that "
                                      "mapping in effect first with: zelcal-apply zelcalpu\n");
    ASSERT_EQ(Apply({"zelcalpu"}, &err).status, 0) << err;
    EXPECT_EQ(MatrixOf("xwayland-touch kiosk"), PrintedMatrix({"zelcalpu"}));
}

// libinput's driver gives every panel its own scale, 0 to 65535: --verbose
// says the panel's own too, from its kernel device, which tells which
// program fits it; or why it cannot be read.
TEST_F(KernelRunTest, VerboseSaysThePanelsOwnRange) {
    TouchscreenModel model = UsbPanel();
    model.maxX = 4095;
    model.maxY = 2047;
    MockedTouchscreen &panel = Plug(model);
    UseKernelServer(Hotplug());
    if (HasFatalFailure())
        return;
    const std::string node = "/dev/input/event" + std::to_string(panel.number);
    std::string err, out;
    ASSERT_EQ(Apply({"--verbose", "zelcals"}, &err, &out).status, 0) << err;
    EXPECT_NE(out.find("raw x 0 to 65535, y 0 to 65535 (libinput's scale; the panel's own, " +
                       node + ": x 0 to 4095, y 0 to 2047)\n"),
              std::string::npos)
        << out;
    ProgramOptions options;
    options.display = server->display;
    options.unprivileged = true;
    options.arguments = {"--verbose", "zelcals"};
    ApplyRun run = RunApply(options);
    ASSERT_TRUE(run.end && run.end->exited);
    EXPECT_EQ(run.end->status, 0) << run.err;
    EXPECT_NE(run.out.find("(libinput's scale; the panel's own cannot be read from " + node +
                           ": Permission denied)\n"),
              std::string::npos)
        << run.out;
}

class PrintedConfigTest : public KernelFixture,
                          public ::testing::WithParamInterface<const char *> {};

// The configuration zelcal-apply prints, installed, and the server started
// again: a panel the server adds itself takes it, and touches land under
// the finger with no run of zelcal-apply; also where libinput has a
// calibration of its own from udev, which the matrix composes with.
TEST_P(PrintedConfigTest, TheInstalledConfigurationHoldsAfterARestart) {
    TouchscreenModel model = UsbPanel();
    model.udevCalibration = GetParam();
    MockedTouchscreen &panel = Plug(model);
    UseKernelServer(Hotplug());
    if (HasFatalFailure())
        return;
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    ASSERT_EQ(Apply({"zelcalpu"}).status, 0);
    Calibrate(PROFILE_10BIT, panel, Worn, Whole);
    if (HasFatalFailure())
        return;
    std::string err, config;
    ASSERT_EQ(Apply({"--print-config", "zelcalpu"}, &err, &config).status, 0) << err;

    // The restart: a server of the same screen, the file in its folder.
    UseKernelServer(Hotplug(config));
    if (HasFatalFailure())
        return;
    EXPECT_NE(MatrixOf(model.name), Identity);
    EXPECT_LE(WorstLanding(panel, Worn, Whole, "after the restart"), CalibratedBound);
}

INSTANTIATE_TEST_SUITE_P(Calibrations, PrintedConfigTest,
                         ::testing::Values("", "1.05 0 -0.02 0 0.95 0.03"));

// A second finger down during a calibration is no touch; the first finger's
// release still is: the run writes what a run with one finger writes.
TEST_F(KernelRunTest, ASecondFingerIsNoTouch) {
    MockedTouchscreen &panel = Plug(UsbPanel("Zelcal USB Touchscreen", true));
    UseKernelServer(Hotplug());
    if (HasFatalFailure())
        return;
    const std::string data = DataPath("zelcalpu");
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    ASSERT_EQ(Apply({"zelcalpu"}).status, 0);
    Calibrate(PROFILE_10BIT, panel, Worn, Whole);
    if (HasFatalFailure())
        return;
    const std::string oneFinger = ReadWholeFile(data);

    WriteWholeFile(data, "40 990 60 980 0");
    StartProgram("zelcalpu");
    for (int point = 0; point < 2; ++point) {
        CrossArms arms = CrossArmsFor(PROFILE_10BIT, 1024, 768, point);
        ExpectedCross cross{arms.horizontalX1, arms.horizontalX2, arms.horizontalY,
                            arms.verticalX,    arms.verticalY1,   arms.verticalY2};
        ASSERT_TRUE(WaitForScreen(
            dpy, ExpectedScreen(dpy, "Please touch the cross !", "-*-*-*-R-*-*-14-*", cross),
            "two-fingers-point" + std::to_string(point)));
        const double x = 1024 * PROFILE_10BIT.u[point] / PROFILE_10BIT.PanelXmax;
        const double y = 768 * PROFILE_10BIT.v[point] / PROFILE_10BIT.PanelYmax;
        // The second finger lands inside the awaited quarter, and lifts
        // first.
        const double other = point == 0 ? 150 : 900;
        FingerDown(panel, RawX(Worn, x, Whole, 1023), RawY(Worn, y, Whole, 1023), 0);
        FingerDown(panel, RawX(Worn, other, Whole, 1023), RawY(Worn, other * 0.75, Whole, 1023), 1);
        FingerUp(panel, 1);
        FingerUp(panel, 0);
    }
    auto end = WaitForEnd(run);
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0) << StandardError(run);
    EXPECT_EQ(ReadWholeFile(data), oneFinger);
}

// Unplugged and plugged again, its matrix on the new device is a fresh
// one-shot run's; a panel disabled and enabled again, or floated and
// attached again, meanwhile set otherwise by another program, is applied
// again.
TEST_F(KernelRunTest, AWatcherAppliesAPanelThatComesBack) {
    Watch(true, {"--watch", "-v", "zelcalpu"});
    if (HasFatalFailure())
        return;
    const std::string name = UsbPanel().name;
    ASSERT_TRUE(KeptUp({"zelcalpu"}, name));

    // Unplugged, and plugged again under a new number, as the kernel gives
    // a panel that comes back.
    Unplug(devices.back());
    ASSERT_TRUE(WaitForNoDevice(name));
    Plug(UsbPanel());
    ASSERT_GE(WaitForDevice(name), 0);
    ASSERT_TRUE(KeptUp({"zelcalpu"}, name));
    EXPECT_NE(MatrixOf(name), Identity);

    const int id = DeviceId(name);
    // Disabled, its matrix reset by another program, enabled again.
    DisableDevice(id);
    SetMatrix(name, Identity);
    XIChangeProperty(dpy, id, XInternAtom(dpy, "Device Enabled", False), XA_INTEGER, 8,
                     PropModeReplace, reinterpret_cast<unsigned char *>(const_cast<char *>("\1")),
                     1);
    XSync(dpy, False);
    ASSERT_TRUE(KeptUp({"zelcalpu"}, name));
    EXPECT_NE(MatrixOf(name), Identity);
    // Floated, reset, attached again.
    FloatDevice(id);
    SetMatrix(name, Identity);
    AttachDevice(id);
    ASSERT_TRUE(KeptUp({"zelcalpu"}, name));
    EXPECT_NE(MatrixOf(name), Identity);
    EXPECT_EQ(Stop().status, 0);
}

// With no panel at the start, the watcher waits; the panel plugged in
// later is applied.
TEST_F(KernelRunTest, AWatcherAppliesAPanelFirstPluggedInLater) {
    Watch(false, {"--watch", "zelcalpu"});
    if (HasFatalFailure())
        return;
    ASSERT_EQ(SaidLines(1, true),
              std::vector<std::string>{"zelcal-apply: no touch panel is connected; waiting"});
    Plug(UsbPanel());
    const std::string name = UsbPanel().name;
    ASSERT_GE(WaitForDevice(name), 0);
    ASSERT_TRUE(KeptUp({"zelcalpu"}, name));
    EXPECT_NE(MatrixOf(name), Identity);
    EXPECT_EQ(Stop().status, 0);
}

// Another touchscreen plugged in changes nothing of the panel's matrix,
// which another program set meanwhile: its coming is no reason, even once
// the panel has come and been applied.
TEST_F(KernelRunTest, AnotherTouchscreenPluggedInChangesNothing) {
    const std::string name = UsbPanel().name;
    Watch(true, {"--watch", "-v", "--device", name, "zelcalpu"});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(KeptUp({"--device", name, "zelcalpu"}, name));
    ASSERT_EQ(SaidLines(1).size(), 1u);
    // The panel comes again (floated and attached): applied, and its coming
    // forgotten.
    FloatDevice(DeviceId(name));
    SetMatrix(name, Identity);
    AttachDevice(DeviceId(name));
    ASSERT_TRUE(KeptUp({"--device", name, "zelcalpu"}, name));
    SetMatrix(name, Identity);
    const TouchscreenModel other = OtherUsbPanel();
    HeardOf(dpy, [&] {
        Plug(other);
        ASSERT_GE(WaitForDevice(other.name), 0);
    });
    EXPECT_EQ(MatrixOf(name), Identity);
    EXPECT_EQ(Stop().status, 0);
    EXPECT_EQ(Lines(StandardOutput(watcher)).size(), 2u) << StandardOutput(watcher);
}

// Without --device, another touchscreen plugged in leaves two to choose
// from: the watcher says so, and leaves the matrix alone.
TEST_F(KernelRunTest, AnotherTouchscreenWithoutDeviceIsSaidOf) {
    const std::string name = UsbPanel().name;
    Watch(true, {"--watch", "zelcalpu"});
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(KeptUp({"zelcalpu"}, name));
    const std::vector<float> applied = MatrixOf(name);
    const TouchscreenModel other = OtherUsbPanel();
    Plug(other);
    ASSERT_GE(WaitForDevice(other.name), 0);
    std::vector<std::string> lines = SaidLines(1, true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("zelcal-apply: several devices could be meant, choose one with "
                             "--device: 'Zelcal USB Touchscreen' (id ",
                             0),
              0u)
        << lines[0];
    EXPECT_EQ(MatrixOf(name), applied);
    EXPECT_EQ(Stop().status, 0);
}

} // namespace
