#include "CalibrationFixture.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using DataFileRunTest = CalibrationFixture;

// The whole run still happens; only then is the flag seen, and the file is
// left exactly as it was.
TEST_F(DataFileRunTest, AFlaggedFileIsLeftAsItWasAfterBothTouches) {
    UseScreen(1024, 768);
    const std::string text = "40\n990\n60\n980\n1\n# installed by hand\n";
    const std::string path = SandboxDir() + "/ZeltDataS";
    WriteWholeFile(path, text);
    timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimes(path.c_str(), past), 0);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    Start(Zelcals);
    ASSERT_TRUE(ShowsCross(0));
    Touch(dpy, 77, 58);
    ASSERT_TRUE(ShowsCross(1));
    Touch(dpy, 947, 709);
    auto end = End();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 3);

    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(ReadWholeFile(path), text);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_TRUE(OtherEntries("ZeltDataS").empty());
    EXPECT_EQ(StandardError(run), "zelcals: " + path +
                                      " carries the flag 1 and was left as it was; set its flag "
                                      "to 0 to recalibrate\n");
}

enum class Fault { ReadOnlyDirectory, FileSizeLimit };

struct FaultCase {
    const char *what;
    Fault fault;
    const char *reason;
    bool atStart; // known before any touch is asked for
};

void PrintTo(const FaultCase &c, std::ostream *os) {
    *os << c.what;
}

class WriteFaultTest : public CalibrationFixture,
                       public ::testing::WithParamInterface<FaultCase> {};

TEST_P(WriteFaultTest, TheOldFileStaysAndTheRunFailsWithOneLine) {
    const FaultCase &c = GetParam();
    UseScreen(1024, 768);
    const std::string path = ZelcalpuDataPath();
    const std::string old = OldCalibration;
    ProgramOptions options;
    switch (c.fault) {
    case Fault::ReadOnlyDirectory:
        if (!ReachableUnprivileged(SandboxDir()))
            FAIL() << "the build tree is closed to the nobody user, who runs this case, "
                      "though the test program opens the way to it";
        WriteWholeFile(path, old);
        ASSERT_EQ(chmod(SandboxDir().c_str(), 0555), 0);
        options.unprivileged = true;
        break;
    case Fault::FileSizeLimit:
        WriteWholeFile(path, old);
        options.fileSizeLimit = 8;
        break;
    }

    Start(Zelcalpu, options);
    if (!c.atStart) {
        ASSERT_TRUE(TouchBothCrosses());
    }
    auto end = End();
    ASSERT_TRUE(end && end->exited) << StandardError(run);
    EXPECT_EQ(end->status, 1);
    EXPECT_EQ(StandardError(run), "zelcalpu: cannot write " + path + ": " + c.reason + "\n");
    EXPECT_EQ(StandardOutput(run), "");

    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_TRUE(OtherEntries(ZelcalpuDataFile).empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Faults, WriteFaultTest, ::testing::Values(
    FaultCase{"read-only directory", Fault::ReadOnlyDirectory, "Permission denied", true},
    FaultCase{"file-size limit", Fault::FileSizeLimit, "File too large", false}));
// clang-format on

// The line names the display asked for: as root through su or sudo, a
// DISPLAY not passed on is the usual cause.
TEST_F(DataFileRunTest, WithoutADisplayItSaysWhichAndFails) {
    // clang-format off
    const struct {
        const char *display; // empty: DISPLAY unset
        const char *said;
        bool empty = false; // DISPLAY set to nothing
    } cases[] = {
        {":", "cannot open display :"},
        {"", "cannot open display: DISPLAY is not set"},
        {"", "cannot open display: DISPLAY is not set", true},
        {"\x1b]0;owned\x07:0", "cannot open display \\x1b]0;owned\\x07:0"},
    };
    // clang-format on
    for (const ProgramUnderTest *which : {&Zelcalpu, &Zelcals}) {
        for (const auto &c : cases) {
            ProgramOptions options;
            options.display = c.display;
            options.displayEmpty = c.empty;
            Start(*which, options);
            auto end = End();
            ASSERT_TRUE(end && end->exited);
            EXPECT_EQ(end->status, 1);
            EXPECT_EQ(StandardError(run), std::string(which->name) + ": " + c.said + "\n");
            EXPECT_FALSE(Exists(DataPath()));
        }
    }
}

// A panel whose calibration in effect is off. The user touches the crosses;
// the old calibration delivers those touches displaced. Under the new data
// file the panel's raw readings at the crosses must land on the crosses.
struct RoundTrip {
    const ProgramUnderTest &program;
    int W, H;
    double trueRange[4]; // the panel's real raw readings at the four edges
    const char *oldFile; // the calibration in effect, flag 0; empty for none
};

void PrintTo(const RoundTrip &c, std::ostream *os) {
    *os << c.program.name << " on " << c.W << "x" << c.H << " from '" << c.oldFile << "'";
}

class RoundTripTest : public CalibrationFixture, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, TheNewCalibrationPutsTheCrossesUnderTheFinger) {
    const RoundTrip &c = GetParam();
    UseScreen(c.W, c.H);
    const double size[2] = {double(c.W), double(c.H)};
    const std::string dataPath = SandboxDir() + "/" + c.program.dataFile;
    double old[4] = {0, c.program.panelMax, 0, c.program.panelMax};
    if (*c.oldFile) {
        WriteWholeFile(dataPath, c.oldFile);
        std::sscanf(c.oldFile, "%lf %lf %lf %lf", &old[0], &old[1], &old[2], &old[3]);
    }
    auto rawAt = [&](double position, int axis) {
        double low = c.trueRange[2 * axis], high = c.trueRange[2 * axis + 1];
        return low + position * (high - low) / size[axis];
    };
    auto delivered = [&](double raw, int axis) {
        double low = old[2 * axis], high = old[2 * axis + 1];
        return static_cast<int>(std::lround((raw - low) * size[axis] / (high - low)));
    };

    Start(c.program);
    for (int point = 0; point < 2; ++point) {
        ASSERT_TRUE(ShowsCross(point));
        Touch(dpy, delivered(rawAt(CrossX(point), 0), 0), delivered(rawAt(CrossY(point), 1), 1));
    }
    auto end = End();
    ASSERT_TRUE(end && end->exited);
    ASSERT_EQ(end->status, 0);

    double now[5];
    ASSERT_EQ(std::sscanf(ReadWholeFile(dataPath).c_str(), "%lf %lf %lf %lf %lf", &now[0], &now[1],
                          &now[2], &now[3], &now[4]),
              5);
    EXPECT_EQ(now[4], 1);
    for (int axis = 0; axis < 2; ++axis) {
        double low = now[2 * axis], high = now[2 * axis + 1];
        ASSERT_GT(low, 0) << "an edge was limited; choose another panel";
        ASSERT_LT(high, c.program.panelMax) << "an edge was limited; choose another panel";
        // Touches arrive in whole pixels (half a pixel off at most) and the
        // file holds edges truncated to whole panel units (one unit off at
        // most); where a unit is wider than a pixel, 1 pixel cannot be met.
        double unit = size[axis] / std::fabs(high - low);
        double tolerance = std::max(1.0, 0.5 + unit);
        for (int point = 0; point < 2; ++point) {
            double cross = axis == 0 ? CrossX(point) : CrossY(point);
            double shown = (rawAt(cross, axis) - low) * size[axis] / (high - low);
            EXPECT_NEAR(shown, cross, tolerance) << "axis " << axis << " point " << point;
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Panels, RoundTripTest, ::testing::Values(
    RoundTrip{Zelcalpu, 1024, 768, {20, 1000, 35, 990}, OldCalibration},
    // Only the flag 1 locks a file; any other is a calibration to compose with.
    RoundTrip{Zelcalpu, 1024, 768, {20, 1000, 35, 990}, "40 990 60 980 2"},
    RoundTrip{Zelcalpu, 1280, 1024, {60, 980, 30, 1010}, "0 1023 0 1023 0"},
    RoundTrip{Zelcalpu, 800, 600, {30, 990, 40, 1000}, ""},
    RoundTrip{Zelcals, 1024, 768, {150, 3900, 250, 3950}, "300\n3800\n100\n4000\n0\n"},
    RoundTrip{Zelcals, 800, 600, {100, 4000, 200, 3900}, ""}));
// clang-format on

} // namespace
