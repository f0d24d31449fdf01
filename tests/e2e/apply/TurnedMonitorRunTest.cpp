// Before any X header: Xlib's None and Bool macros would break it.
#include <gtest/gtest.h>

#include "harness/NestedWeston.h"
#include "harness/ProgramRun.h"
#include "harness/VirtualScreen.h"
#include "mapping/PanelMapping.h"
#include "mapping/ServerSurvey.h"
#include "profile/PanelProfile.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Matrix = std::vector<double>; // row by row, 3 by 3

Matrix Multiply(const Matrix &a, const Matrix &b) {
    Matrix product(9, 0.0);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            for (int k = 0; k < 3; ++k)
                product[3 * row + column] += a[3 * row + k] * b[3 * k + column];
    return product;
}

// What a command printed on its standard output, and whether it succeeded.
std::string Output(const std::string &command, bool &succeeded) {
    std::string text;
    FILE *pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t got; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, got);
    succeeded = pipe && pclose(pipe) == 0;
    return text;
}

struct Turned {
    const char *transform; // weston.ini's word for the turned output
    int outputs;           // 1: it alone; 2: right of one that is not turned
};

void PrintTo(const Turned &c, std::ostream *os) {
    *os << c.transform << (c.outputs == 1 ? ", one output" : ", a second output");
}

// Turned for real: Xwayland under weston, nested in a virtual screen, whose
// outputs RandR tells turned as weston turns them.
class TurnedMonitorFixture : public ::testing::Test {
  protected:
    void Start(const std::vector<std::string> &transforms) {
        const std::string sandbox = ZELCAL_SANDBOX_ETC;
        ASSERT_EQ(std::system(("rm -rf '" + sandbox + "' && mkdir -p '" + sandbox + "'").c_str()),
                  0);
        host = StartVirtualScreen(2400, 1400);
        weston = StartNestedWeston(host.display, transforms);
        dpy = XOpenDisplay(weston.display.c_str());
        ASSERT_NE(dpy, nullptr) << "cannot connect to Xwayland on " << weston.display;
        int major = 2, minor = 0;
        ASSERT_EQ(XIQueryVersion(dpy, &major, &minor), Success);
        // Xwayland's absolute pointer, "xwayland-pointer:NN".
        int count = 0;
        XIDeviceInfo *info = XIQueryDevice(dpy, XIAllDevices, &count);
        for (int i = 0; i < count; ++i)
            if (std::strncmp(info[i].name, "xwayland-pointer:", 17) == 0)
                device = info[i].deviceid;
        XIFreeDeviceInfo(info);
        ASSERT_GT(device, 0) << "Xwayland has no absolute pointer";
    }

    void TearDown() override {
        if (dpy)
            XCloseDisplay(dpy);
        StopNestedWeston(weston);
        StopVirtualScreen(host);
    }

    std::vector<float> MatrixInEffect() {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char *data = nullptr;
        XIGetProperty(dpy, device, XInternAtom(dpy, "Coordinate Transformation Matrix", False), 0,
                      9, False, AnyPropertyType, &type, &format, &items, &after, &data);
        std::vector<float> values;
        if (data && format == 32 && items == 9) {
            values.resize(9);
            std::memcpy(values.data(), data, 9 * sizeof(float));
        }
        if (data)
            XFree(data);
        return values;
    }

    void SetMatrix(const std::vector<float> &values) {
        XIChangeProperty(dpy, device, XInternAtom(dpy, "Coordinate Transformation Matrix", False),
                         XInternAtom(dpy, "FLOAT", False), 32, PropModeReplace,
                         reinterpret_cast<unsigned char *>(const_cast<float *>(values.data())), 9);
        XSync(dpy, False);
    }

    // The matrix zelcal-apply composes for the monitor `wanted` (nullptr for
    // the rule's), through the very code it composes with; on X it sets it,
    // and on Xwayland it refuses to, whose stand-in devices it would not
    // calibrate: `calibration` nullptr for --reset.
    std::vector<float> Composed(const char *wanted, const TransformationMatrix &calibration,
                                std::string *place = nullptr) {
        ServerSurvey survey{};
        SurveyRequest request;
        request.names = true;
        request.outputs = true;
        SurveyServer(dpy, request, survey);
        AreaRequest area;
        area.wanted = wanted;
        area.names = true;
        const CalibrationPlace found = FindCalibrationArea(survey.layout, area);
        EXPECT_EQ(found.found, AreaFound::Chosen);
        const unsigned rotation = AreaRotation(survey.layout, found);
        if (place) {
            char text[1024], turned[64];
            DescribeArea(found, text, sizeof text);
            OrientationName(rotation, turned, sizeof turned);
            *place = std::string(text) + ", rotation " + turned;
        }
        const TransformationMatrix matrix = PanelMatrix(found, rotation, calibration);
        FreeServerSurvey(survey);
        std::vector<float> values;
        for (double value : matrix.m)
            values.push_back(static_cast<float>(value));
        return values;
    }

    std::string Command(const std::string &words) {
        return "DISPLAY=" + weston.display + " " + words + " 2>/dev/null";
    }

    VirtualScreen host;
    NestedWeston weston;
    Display *dpy = nullptr;
    int device = -1;
};

class TurnedMonitorTest : public TurnedMonitorFixture,
                          public ::testing::WithParamInterface<Turned> {};

// The matrix zelcal-apply composes for a turned monitor is the one `xinput
// map-to-output` sets for it, the same float for float, and with a data file
// that one composed with the calibration in the monitor's own coordinates.
TEST_P(TurnedMonitorTest, TheMatrixIsXinputsComposedWithTheCalibration) {
    const Turned &c = GetParam();
    Start(c.outputs == 1 ? std::vector<std::string>{c.transform}
                         : std::vector<std::string>{"normal", c.transform});
    if (HasFatalFailure())
        return;
    const std::string output = c.outputs == 1 ? "XWAYLAND0" : "XWAYLAND1";
    // Xwayland has no primary: on two outputs the monitor is named.
    const char *where = c.outputs == 1 ? nullptr : output.c_str();

    bool ran;
    Output(Command("xinput map-to-output " + std::to_string(device) + " " + output), ran);
    ASSERT_TRUE(ran) << "xinput map-to-output failed";
    const std::vector<float> xinput = MatrixInEffect();
    ASSERT_EQ(xinput.size(), 9u);

    // Where the monitor is on the screen, as xrandr says: "current 1624 x
    // 1024", "XWAYLAND1 connected 600x1024+1024+0".
    const std::string xrandr = Output(Command("xrandr"), ran);
    double W = 0, H = 0, w = 0, h = 0, x = 0, y = 0;
    const std::size_t current = xrandr.find("current ");
    const std::size_t connected = xrandr.find(output + " connected ");
    ASSERT_TRUE(current != std::string::npos && connected != std::string::npos) << xrandr;
    ASSERT_EQ(std::sscanf(xrandr.c_str() + current, "current %lf x %lf", &W, &H), 2) << xrandr;
    ASSERT_EQ(std::sscanf(xrandr.c_str() + connected + output.size(), " connected %lfx%lf+%lf+%lf",
                          &w, &h, &x, &y),
              4)
        << xrandr;

    // Without a calibration: xinput's very matrix.
    EXPECT_EQ(Composed(where, IdentityMatrix()), xinput);

    // With a calibration of the 10-bit panel: raw r of 1024 units at
    // (r - 40) / (990 - 40) of the monitor's width, likewise (60, 980) in
    // its height, before the monitor's turn and place, which xinput's matrix
    // is: placement . calibration . placement^-1 . xinput.
    const CalibrationRange range{40, 990, 60, 980};
    const std::vector<float> composed =
        Composed(where, *MatrixForCalibration(PROFILE_10BIT, &range));
    const Matrix placement{w / W, 0, x / W, 0, h / H, y / H, 0, 0, 1};
    const Matrix unplaced{W / w, 0, -x / w, 0, H / h, -y / h, 0, 0, 1};
    const Matrix calibration{1024.0 / 950, 0, -40.0 / 950, 0, 1024.0 / 920, -60.0 / 920, 0, 0, 1};
    const Matrix expected = Multiply(
        placement, Multiply(calibration, Multiply(unplaced, Matrix(xinput.begin(), xinput.end()))));
    ASSERT_EQ(composed.size(), 9u);
    // Within the single precision the server holds the matrix in.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(composed[i], expected[i], 1e-6) << "[" << i << "]";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Transforms, TurnedMonitorTest, ::testing::Values(
    Turned{"normal", 1}, Turned{"rotate-90", 1}, Turned{"rotate-180", 1}, Turned{"rotate-270", 1},
    Turned{"flipped", 1}, Turned{"flipped-rotate-90", 1}, Turned{"flipped-rotate-180", 1}, Turned{"flipped-rotate-270", 1},
    Turned{"normal", 2}, Turned{"rotate-90", 2}, Turned{"rotate-180", 2}, Turned{"rotate-270", 2},
    Turned{"flipped", 2}, Turned{"flipped-rotate-90", 2}, Turned{"flipped-rotate-180", 2}, Turned{"flipped-rotate-270", 2}));
// clang-format on

using TurnedMonitorRunTest = TurnedMonitorFixture;

// A monitor of several outputs is turned as its first output is.
TEST_F(TurnedMonitorRunTest, AMonitorOfTwoOutputsIsTurnedAsItsFirst) {
    Start({"rotate-90", "normal"});
    if (HasFatalFailure())
        return;
    bool ran;
    Output(Command("xrandr --setmonitor BOTH auto XWAYLAND0,XWAYLAND1"), ran);
    ASSERT_TRUE(ran);
    std::string place;
    Composed("BOTH", IdentityMatrix(), &place);
    EXPECT_EQ(place, "BOTH 1624x1024+0+0, rotation left");
}

// Xwayland's devices stand in for the compositor's: zelcal-apply sets no
// matrix on them, and says how to calibrate there.
TEST_F(TurnedMonitorRunTest, OnXwaylandNoMatrixIsSet) {
    Start({"rotate-90"});
    if (HasFatalFailure())
        return;
    SetMatrix({2, 0, 0, 0, 2, 0, 0, 0, 1});
    ProgramOptions options;
    options.display = weston.display;
    options.arguments = {"--reset"};
    RunningProgram apply =
        ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-apply", options);
    auto end = WaitForEnd(apply);
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 1);
    EXPECT_EQ(StandardError(apply),
              "zelcal-apply: this X server is Xwayland: the Wayland compositor owns the panel, and "
              "a matrix set here would calibrate nothing; calibrate it with: zelcal-apply --udev "
              "zelcalpu, zelcals or zelcal\n");
    EXPECT_EQ(MatrixInEffect(), (std::vector<float>{2, 0, 0, 0, 2, 0, 0, 0, 1}));
}

// Xwayland is known by what the server says of itself, not by a device's
// name: on weston's headless backend it has no device that a name could
// tell, and it is still Xwayland, for a one-shot run and for a watcher.
TEST(XwaylandTest, XwaylandWithoutAPanelIsStillXwayland) {
    NestedWeston headless = StartHeadlessWeston();
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"zelcalpu"}, {"--watch", "zelcalpu"}}) {
        ProgramOptions options;
        options.display = headless.display;
        options.arguments = arguments;
        RunningProgram apply =
            ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-apply", options);
        auto end = WaitForEnd(apply);
        ASSERT_TRUE(end && end->exited) << arguments[0];
        EXPECT_EQ(end->status, 1) << arguments[0];
        EXPECT_EQ(StandardError(apply),
                  "zelcal-apply: this X server is Xwayland: the Wayland compositor owns "
                  "the panel, and a matrix set here would calibrate nothing; calibrate "
                  "it with: zelcal-apply --udev zelcalpu\n")
            << arguments[0];
    }
    StopNestedWeston(headless);
}

} // namespace
