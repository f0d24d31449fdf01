#include "RealPanelFixture.h"

#include "CalibrationPicture.h"
#include "harness/FileContents.h"
#include "harness/ScreenImage.h"
#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"
#include "harness/XIEventWait.h"
#include "layout/ScreenArea.h"
#include "profile/PanelProfile.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <functional>

namespace {

const PanelModel TenBitPanel{"Zelcal test panel", 1023, 1023, ""};
const std::vector<float> Identity{1, 0, 0, 0, 1, 0, 0, 0, 1};

// The panel's real raw readings at the edges of the monitor it is mapped
// onto: off from the calibration in the data file.
constexpr double TrueRange[4] = {60, 980, 30, 1010};
// A second panel's, beside the first.
const PanelModel SecondPanel{"Zelcal second panel", 1023, 1023, ""};
constexpr double SecondRange[4] = {100, 900, 80, 950};
const char *const OldCalibration = "40 990 60 980 0";
const char *const NewCalibration = "50 1000 40 990 0";

class MappingRunTest : public RealPanelFixture {
  protected:
    ScreenImage Expected(const ScreenArea &area, int point) {
        return ExpectedCalibrationScreen(dpy, PROFILE_10BIT, area, point);
    }

    bool Shows(const ScreenArea &area, int point, const std::string &name) {
        return WaitForScreen(dpy, Expected(area, point), name + "-point" + std::to_string(point));
    }

    // The finger on cross `point` of a run on `area`: the panel's raw
    // reading there; of the second panel, which reads otherwise, where
    // `panel` is 1.
    void TouchCross(const ScreenArea &area, int point, int panel = 0) {
        const double *range = panel ? SecondRange : TrueRange;
        double x = area.width * PROFILE_10BIT.u[point] / PROFILE_10BIT.PanelXmax;
        double y = area.height * PROFILE_10BIT.v[point] / PROFILE_10BIT.PanelYmax;
        TapPanel(server->panels[panel], RawAt(x, range[0], range[1], area.width),
                 RawAt(y, range[2], range[3], area.height));
    }

    // Touches both crosses, and waits until the server has taken both
    // touches, so that they reach the program before anything done later.
    void TouchCrossesSeen(const ScreenArea &area) {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawButtonRelease);
        XIEventMask mask{XIAllDevices, sizeof bits, bits};
        XISelectEvents(dpy, DefaultRootWindow(dpy), &mask, 1);
        XSync(dpy, False);
        for (int point = 0; point < 2; ++point) {
            TouchCross(area, point);
            EXPECT_TRUE(WaitForXIEvent(
                dpy,
                [](const XGenericEventCookie &cookie) {
                    return cookie.evtype == XI_RawButtonRelease;
                },
                std::chrono::seconds(30)));
        }
    }

    // As `xinput set-prop` would, another program's change of the matrix.
    void SetMatrix(const std::vector<float> &values) {
        XIChangeProperty(dpy, DeviceId(TenBitPanel.name),
                         XInternAtom(dpy, "Coordinate Transformation Matrix", False),
                         XInternAtom(dpy, "FLOAT", False), 32, PropModeReplace,
                         reinterpret_cast<unsigned char *>(const_cast<float *>(values.data())), 9);
        XSync(dpy, False);
    }

    // A whole run on `area`, both crosses touched; what it wrote.
    std::string CalibrateOn(const ScreenArea &area, const std::string &name, int panel = 0) {
        StartProgram("zelcalpu");
        for (int point = 0; point < 2; ++point) {
            EXPECT_TRUE(Shows(area, point, name));
            TouchCross(area, point, panel);
        }
        auto end = WaitForEnd(run);
        EXPECT_TRUE(end && end->exited && end->status == 0) << StandardError(run);
        return ReadWholeFile(DataPath("zelcalpu"));
    }

    void ApplyOrFail(const std::vector<std::string> &arguments) {
        std::string err;
        ASSERT_EQ(Apply(arguments, &err).status, 0) << err;
    }
};

struct StartCase;

class MappingStartTest : public MappingRunTest, public ::testing::WithParamInterface<StartCase> {
  public:
    void ApplyAs(const std::vector<std::string> &arguments) { ApplyOrFail(arguments); }
    void Set(const std::vector<float> &values) { SetMatrix(values); }
    // The panel's matrix moved across the screen by (dx, dy) of its size.
    void Shift(float dx, float dy) {
        std::vector<float> matrix = MatrixOf(TenBitPanel.name);
        matrix[2] += dx;
        matrix[5] += dy;
        SetMatrix(matrix);
    }
};

struct StartCase {
    const char *what;
    const char *file; // the data file; nullptr for none
    // What was done to the server (started with the panel and one monitor)
    // before the program starts.
    std::function<void(MappingStartTest &)> before;
    bool refused;
};

void PrintTo(const StartCase &c, std::ostream *os) {
    *os << c.what;
}

// The program measures the touches through the mapping in effect and takes
// it to be the one the data file assumes, as zelcal-apply sets it. Where it
// can tell it is another, it says so before the first cross, with the
// command that mends it, and writes nothing.
TEST_P(MappingStartTest, AnotherMappingIsSaidBeforeTheFirstCross) {
    const StartCase &c = GetParam();
    UseOwnServer(1024, 768, {TenBitPanel});
    if (c.file)
        WriteConfirmedDataFile("zelcalpu", c.file);
    c.before(*this);
    if (HasFatalFailure())
        return;
    StartProgram("zelcalpu");
    if (c.refused) {
        auto end = WaitForEnd(run);
        ASSERT_TRUE(end && end->exited);
        EXPECT_EQ(end->status, 1);
        EXPECT_EQ(StandardError(run),
                  "zelcalpu: 'Zelcal test panel' is not mapped as " + DataPath("zelcalpu") +
                      " assumes, and the calibration would be wrong; put that mapping in effect "
                      "first with: zelcal-apply zelcalpu\n");
        EXPECT_EQ(ReadWholeFile(DataPath("zelcalpu")), c.file ? c.file : "");
        return;
    }
    EXPECT_TRUE(Shows({0, 0, 1024, 768}, 0, c.what));
    EXPECT_EQ(StandardError(run), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Mappings, MappingStartTest, ::testing::Values(
    StartCase{"a fresh server, nothing applied", OldCalibration, [](MappingStartTest &) {}, true},
    StartCase{"a fresh server and no data file: within a pixel", nullptr, [](MappingStartTest &) {}, false},
    StartCase{"the mapping alone, without the calibration", OldCalibration, [](MappingStartTest &t) { t.ApplyAs({"--reset"}); }, true},
    StartCase{"the mapping alone, and no data file: within a pixel", nullptr, [](MappingStartTest &t) { t.ApplyAs({"--reset"}); }, false},
    StartCase{"no data file, applied, then moved 2 px", nullptr, [](MappingStartTest &t) { t.ApplyAs({"zelcalpu"}); t.Set({1024.0f / 1023, 0, 2.0f / 1024, 0, 1024.0f / 1023, 0, 0, 0, 1}); }, true},
    StartCase{"the data file applied, then moved 2 px down", OldCalibration, [](MappingStartTest &t) { t.ApplyAs({"zelcalpu"}); t.Shift(0, 2.0f / 768); }, true},
    StartCase{"the data file applied", OldCalibration, [](MappingStartTest &t) { t.ApplyAs({"zelcalpu"}); }, false},
    StartCase{"no data file, applied", nullptr, [](MappingStartTest &t) { t.ApplyAs({"zelcalpu"}); }, false},
    StartCase{"applied, then the matrix changed by another program", OldCalibration, [](MappingStartTest &t) { t.ApplyAs({"zelcalpu"}); t.Set(Identity); }, true},
    StartCase{"a flagged data file, which is not written", "41 1000 73 993 1", [](MappingStartTest &) {}, false},
    StartCase{"a data file too narrow to apply, which the run refuses at the end", "500 510 500 510 0", [](MappingStartTest &) {}, false}));
// clang-format on

// After a restart of the server with the printed configuration installed,
// nothing is recorded, and the only panel's matrix is still the one the
// data file assumes: the program goes on.
TEST_F(MappingRunTest, ThePrintedConfigurationAtServerStartIsTheDataFilesMapping) {
    UseOwnServer(1024, 768, {TenBitPanel});
    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    std::string err, config;
    ASSERT_EQ(Apply({"--print-config", "zelcalpu"}, &err, &config).status, 0) << err;
    std::size_t option = config.find("\tOption \"TransformationMatrix\"");
    ASSERT_NE(option, std::string::npos) << config;
    PanelModel configured = TenBitPanel;
    configured.extraOptions = config.substr(option, config.find('\n', option) + 1 - option);
    TearDown();
    UseOwnServer(1024, 768, {configured});
    ASSERT_EQ(RecordedMonitor("zelcalpu"), "");
    StartProgram("zelcalpu");
    EXPECT_TRUE(Shows({0, 0, 1024, 768}, 0, "printed-configuration"));
    EXPECT_EQ(StandardError(run), "");
}

// Two panels on one server: which one's mapping is checked is the one
// zelcal-apply recorded, and a refusal names it, as the command that mends
// it must.
TEST_F(MappingRunTest, OfTwoPanelsTheRecordedOneIsCheckedAndNamed) {
    UseOwnServer(1024, 768, {TenBitPanel, SecondPanel});
    const int second = DeviceId(SecondPanel.name);
    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    ApplyOrFail({"--device", std::to_string(second), "zelcalpu"});
    // The other panel's mapping is none of the run's business.
    SetMatrix(Identity);
    StartProgram("zelcalpu");
    EXPECT_TRUE(Shows({0, 0, 1024, 768}, 0, "two-panels"));
    KillProgram(run);
    // The recorded one's is, and the command names it.
    XIChangeProperty(dpy, second, XInternAtom(dpy, "Coordinate Transformation Matrix", False),
                     XInternAtom(dpy, "FLOAT", False), 32, PropModeReplace,
                     reinterpret_cast<unsigned char *>(const_cast<float *>(Identity.data())), 9);
    XSync(dpy, False);
    StartProgram("zelcalpu");
    auto end = WaitForEnd(run);
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 1);
    EXPECT_EQ(StandardError(run), "zelcalpu: 'Zelcal second panel' is not mapped as " +
                                      DataPath("zelcalpu") +
                                      " assumes, and the calibration would be wrong; put that "
                                      "mapping in effect first with: zelcal-apply --device " +
                                      std::to_string(second) + " zelcalpu\n");
}

// The panel zelcal-apply records changes between the touches: the touches
// now come through another panel, and the run starts over with it, writing
// what an undisturbed run through that panel writes.
TEST_F(MappingRunTest, ATouchThroughOnePanelIsNeverCombinedWithOneThroughAnother) {
    UseOwnServer(1024, 768, {TenBitPanel, SecondPanel});
    const ScreenArea whole{0, 0, 1024, 768};
    const std::string data = DataPath("zelcalpu");
    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    ApplyOrFail({"--device", SecondPanel.name, "zelcalpu"});
    const std::string undisturbed = CalibrateOn(whole, "through-the-second", 1);
    ASSERT_TRUE(WaitFor([&] { return FindCalibrationWindow(dpy) == None; }));

    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    ApplyOrFail({"--device", TenBitPanel.name, "zelcalpu"});
    StartProgram("zelcalpu");
    ASSERT_TRUE(Shows(whole, 0, "through-the-first"));
    TouchCross(whole, 0);
    ASSERT_TRUE(Shows(whole, 1, "through-the-first"));
    ApplyOrFail({"--device", SecondPanel.name, "zelcalpu"});
    ASSERT_TRUE(Shows(whole, 0, "through-the-second-again"));
    TouchCross(whole, 0, 1);
    ASSERT_TRUE(Shows(whole, 1, "through-the-second-again"));
    TouchCross(whole, 1, 1);
    auto end = WaitForEnd(run);
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0) << StandardError(run);
    EXPECT_EQ(ReadWholeFile(data), undisturbed);
}

struct MidRunCase;

class MidRunTest : public MappingRunTest, public ::testing::WithParamInterface<MidRunCase> {
  public:
    void Run(const std::string &arguments) { ASSERT_TRUE(Xrandr(*server, arguments)) << arguments; }
    void Mode(int width, int height) {
        ASSERT_FALSE(AddMode(*server, "DUMMY1", width, height).empty());
    }
    void Set(const std::vector<float> &values) { SetMatrix(values); }
    // Another data file, written as one a check confirmed.
    void Write(const char *text) { WriteConfirmedDataFile("zelcalpu", text); }
};

// What changes between the two touches of a run on DUMMY0, beside which
// DUMMY1 (800x600) stands, and what puts the mapping right again.
struct MidRunCase {
    const char *what;
    bool watcher; // a watcher puts it right, else zelcal-apply run by hand
    std::function<void(MidRunTest &)> change;
    std::function<void(MidRunTest &)> final; // the same layout, from the start
    const char *finalFile = OldCalibration;  // the data file after the change
    // Nothing tells the run of the change until the second touch, which it
    // takes then.
    bool toldAtTheSecondTouch = false;
};

void PrintTo(const MidRunCase &c, std::ostream *os) {
    *os << c.what << (c.watcher ? ", a watcher running" : ", zelcal-apply by hand");
}

// A touch taken before the screen or the panel's matrix changes is never
// combined with one taken after: the run says the mapping is another and
// waits until it is the data file's again, then starts over, and writes
// exactly what a run undisturbed in the final layout writes.
TEST_P(MidRunTest, ATouchBeforeAChangeIsNeverCombinedWithOneAfter) {
    const MidRunCase &c = GetParam();
    UseOwnServer(1024, 768, {TenBitPanel}, 2400);
    ASSERT_TRUE(AddMonitor(*server, "DUMMY1", 800, 600, "--right-of DUMMY0"));
    const ScreenArea dummy0{0, 0, 1024, 768};
    const std::string data = DataPath("zelcalpu");

    // Undisturbed, in the final layout.
    c.final(*this);
    if (HasFatalFailure())
        return;
    WriteConfirmedDataFile("zelcalpu", c.finalFile);
    ApplyOrFail({"--output", "DUMMY0", "zelcalpu"});
    const std::string undisturbed = CalibrateOn(dummy0, "undisturbed");
    ASSERT_TRUE(WaitFor([&] { return FindCalibrationWindow(dpy) == None; }));

    // Disturbed: from the first layout, the change between the touches, on
    // a machine where the file the test writes is the one confirmed.
    ASSERT_TRUE(Xrandr(*server, "--output DUMMY1 --mode zelcal800x600 --right-of DUMMY0"));
    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    ApplyOrFail({"zelcalpu"});
    if (c.watcher)
        StartWatcher({"--watch", "zelcalpu"});
    StartProgram("zelcalpu");
    ASSERT_TRUE(Shows(dummy0, 0, c.what));
    TouchCross(dummy0, 0);
    ASSERT_TRUE(Shows(dummy0, 1, c.what));
    c.change(*this);
    if (HasFatalFailure())
        return;
    if (c.toldAtTheSecondTouch)
        TouchCross(dummy0, 1);
    if (!c.watcher) {
        const std::string waiting = "zelcalpu: 'Zelcal test panel' is no longer mapped as " + data +
                                    " assumes, and a touch now would be measured wrong; waiting "
                                    "for: zelcal-apply zelcalpu\n";
        ASSERT_TRUE(WaitFor([&] {
            const std::string said = StandardError(run);
            return said.size() >= waiting.size() &&
                   said.compare(said.size() - waiting.size(), waiting.size(), waiting) == 0;
        })) << StandardError(run);
        // Meanwhile touches on both crosses are not taken: they reach the
        // program before what the mapping's mending tells it, and the run
        // starts over after them all the same. Nor is the waiting said again
        // for another change that leaves the mapping another.
        TouchCrossesSeen(dummy0);
        Set({2, 0, 0, 0, 2, 0, 0, 0, 1});
        ApplyOrFail({"zelcalpu"});
    }
    ASSERT_TRUE(Shows(dummy0, 0, std::string(c.what) + "-again"))
        << "watcher: " << StandardError(watcher) << "\nprogram: " << StandardError(run);
    if (!c.watcher) {
        const std::string said = StandardError(run);
        int times = 0;
        for (std::size_t at = 0; (at = said.find("is no longer mapped", at)) != std::string::npos;
             ++at)
            ++times;
        EXPECT_EQ(times, 1) << said;
    }
    TouchCross(dummy0, 0);
    ASSERT_TRUE(Shows(dummy0, 1, std::string(c.what) + "-again"));
    TouchCross(dummy0, 1);
    auto end = WaitForEnd(run);
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0) << StandardError(run);
    EXPECT_EQ(ReadWholeFile(data), undisturbed);
}

// The other monitor's new mode: made once, in the final layout, then used.
void Smaller(MidRunTest &t) {
    t.Run("--output DUMMY1 --mode zelcal640x480");
}
void Larger(MidRunTest &t) {
    t.Run("--output DUMMY1 --mode zelcal1024x768");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Changes, MidRunTest, ::testing::Values(
    MidRunCase{"the other monitor's mode made smaller", false, Smaller, [](MidRunTest &t) { t.Mode(640, 480); Smaller(t); }},
    MidRunCase{"the other monitor's mode made smaller", true, Smaller, [](MidRunTest &t) { t.Mode(640, 480); Smaller(t); }},
    MidRunCase{"the other monitor's mode made larger", true, Larger, [](MidRunTest &t) { t.Mode(1024, 768); Larger(t); }},
    MidRunCase{"the panel's matrix changed by another program", false, [](MidRunTest &t) { t.Set(Identity); }, [](MidRunTest &) {}},
    MidRunCase{"the data file rewritten", false, [](MidRunTest &t) { t.Write(NewCalibration); }, [](MidRunTest &) {}, NewCalibration, true},
    MidRunCase{"the data file rewritten", true, [](MidRunTest &t) { t.Write(NewCalibration); }, [](MidRunTest &) {}, NewCalibration}));
// clang-format on

} // namespace
