#include "RealPanelFixture.h"

#include "harness/FileContents.h"
#include "harness/VirtualScreen.h"
#include "harness/WaitFor.h"

#include <X11/extensions/XI2proto.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const PanelModel TenBitPanel{"Zelcal test panel", 1023, 1023, ""};

// The arguments as they were given, to name a table's row.
std::string CommandLine(const std::vector<std::string> &arguments) {
    std::string line;
    for (const std::string &argument : arguments)
        line += argument + " ";
    return line;
}

// How far from the data file's mapping a touch may land, in pixels. The
// server holds the matrix in single precision and positions in 16.16 fixed
// point: measured here, 0.0005 pixels at most.
constexpr double MappingBound = 0.01;

struct ApplyCase {
    const char *what;
    const char *file; // the data file; nullptr for none
    double range[4];  // the mapping it stands for: raw at left, right, top, bottom
};

void PrintTo(const ApplyCase &c, std::ostream *os) {
    *os << c.what;
}

class ApplyTest : public RealPanelFixture, public ::testing::WithParamInterface<ApplyCase> {};

// Raw readings across the panel land where the data file's mapping puts them.
TEST_P(ApplyTest, RawReadingsLandWhereTheDataFileMapsThem) {
    const ApplyCase &c = GetParam();
    UseServer(1024, 768, {TenBitPanel});
    if (c.file)
        WriteConfirmedDataFile("zelcalpu", c.file);
    std::string err;
    ProgramEnd end = Apply({"zelcalpu"}, &err);
    ASSERT_TRUE(end.exited);
    ASSERT_EQ(end.status, 0) << err;
    EXPECT_EQ(err, "");

    double worst = 0;
    for (double fx : {0.05, 0.3, 0.5, 0.77, 0.95}) {
        for (double fy : {0.05, 0.5, 0.95}) {
            int rx = static_cast<int>(std::lround(c.range[0] + fx * (c.range[1] - c.range[0])));
            int ry = static_cast<int>(std::lround(c.range[2] + fy * (c.range[3] - c.range[2])));
            auto landed = TouchRaw(rx, ry);
            ASSERT_TRUE(landed) << "no press for raw " << rx << ", " << ry;
            double x = (rx - c.range[0]) * W / (c.range[1] - c.range[0]);
            double y = (ry - c.range[2]) * H / (c.range[3] - c.range[2]);
            EXPECT_NEAR(landed->x, x, MappingBound) << "raw " << rx << ", " << ry;
            EXPECT_NEAR(landed->y, y, MappingBound) << "raw " << rx << ", " << ry;
            worst = std::max({worst, std::fabs(landed->x - x), std::fabs(landed->y - y)});
        }
    }
    std::printf("%s: worst distance from the mapping %.6f px\n", c.what, worst);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(DataFiles, ApplyTest, ::testing::Values(
    ApplyCase{"flag 0", "40 990 60 980 0", {40, 990, 60, 980}},
    ApplyCase{"flag 1", "41 1000 73 993 1", {41, 1000, 73, 993}},
    ApplyCase{"an inverted x axis", "990 40 60 980 0", {990, 40, 60, 980}},
    ApplyCase{"no file", nullptr, {0, 1023, 0, 1023}},
    ApplyCase{"a malformed file", "40 990 sixty 980 0", {0, 1023, 0, 1023}}));
// clang-format on

using ApplyRunTest = RealPanelFixture;

// No calibration at all: the driver's own mapping, which spreads the raw
// range 0 to 1023 over 1024 units.
TEST_F(ApplyRunTest, ResetSetsTheIdentity) {
    UseServer(1024, 768, {TenBitPanel});
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    ASSERT_EQ(Apply({"zelcalpu"}).status, 0);
    ASSERT_NE(MatrixOf(TenBitPanel.name), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));

    std::string err;
    ProgramEnd end = Apply({"--reset"}, &err);
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.status, 0) << err;
    EXPECT_EQ(MatrixOf(TenBitPanel.name), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    auto landed = TouchRaw(512, 1000);
    ASSERT_TRUE(landed);
    EXPECT_NEAR(landed->x, 512.0 * W / 1024, MappingBound);
    EXPECT_NEAR(landed->y, 1000.0 * H / 1024, MappingBound);
}

// A data file that is no calibration of a panel covering the screen, or that
// cannot be read at all, changes nothing: the device keeps what it had.
TEST_F(ApplyRunTest, ARefusedDataFileLeavesTheDeviceAsItWas) {
    UseServer(1024, 768, {TenBitPanel});
    const std::string path = DataPath("zelcalpu");
    const std::string empty =
        "zelcal-apply: " + path + ": calibration range is empty, device left as it was\n";
    const std::string unreadable = "zelcal-apply: cannot read " + path + ": ";
    // clang-format off
    const struct {
        const char *what;
        const char *file;  // the data file's text, or how to make it
        std::string message;
    } cases[] = {
        {"empty in x", "500 500 60 980 0", empty},
        {"empty in y, flag 1", "40 990 7 7 1", empty},
        {"one unit wide", "500 501 500 501 0", empty},
        {"from INT_MIN, one unit wide", "-2147483648 -2147483647 0 1023 0", empty},
        {"a FIFO", "fifo", unreadable + "not a regular file\n"},
        {"a directory", "directory", unreadable + "not a regular file\n"},
        {"a link to itself", "loop", unreadable + "Too many levels of symbolic links\n"},
    };
    // clang-format on
    for (const auto &c : cases) {
        WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
        ASSERT_EQ(Apply({"zelcalpu"}).status, 0);
        const std::vector<float> before = MatrixOf(TenBitPanel.name);
        ASSERT_EQ(std::system(("rm -rf '" + path + "'").c_str()), 0);
        const std::string how = c.file;
        if (how == "fifo")
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        else if (how == "directory")
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        else if (how == "loop")
            ASSERT_EQ(symlink("ZeltDataP", path.c_str()), 0);
        else
            WriteWholeFile(path, c.file);

        std::string err, out;
        ProgramEnd end = Apply({"zelcalpu"}, &err, &out);
        ASSERT_TRUE(end.exited) << c.what;
        EXPECT_EQ(end.status, 1) << c.what;
        EXPECT_EQ(err, c.message) << c.what;
        EXPECT_EQ(out, "") << c.what;
        EXPECT_EQ(MatrixOf(TenBitPanel.name), before) << c.what;
        ASSERT_EQ(std::system(("rm -rf '" + path + "'").c_str()), 0);
    }
}

// The calibration of the whole map lands each raw reading where its six
// numbers put the touch as the driver alone would place it: swapped axes
// and a panel set askew too. Where none was made, or where its numbers
// are none a panel can need, nothing changes and the line says why.
TEST_F(ApplyRunTest, AWholeMapLandsWhereItsSixNumbersPutATouch) {
    UseServer(1024, 768, {TenBitPanel});
    const std::string path = DataPath("zelcal");
    // clang-format off
    const struct {
        const char *what;
        const char *file; // nullptr for none
        double map[6];
        std::string refusal; // "" where it is applied
    } cases[] = {
        {"straight", "1 0 0 0 1 0\n", {1, 0, 0, 0, 1, 0}, ""},
        {"swapped axes, scaled and shifted", "0 1.05 -0.02 0.98 0 0.01\n", {0, 1.05, -0.02, 0.98, 0, 0.01}, ""},
        {"inverted x, askew", "-1.02 0.02 1.01 0.01 0.97 0.02\n", {-1.02, 0.02, 1.01, 0.01, 0.97, 0.02}, ""},
        {"none made", nullptr, {}, "zelcal-apply: " + path + " is not there: the panel has no calibration of the whole map; make one with: zelcal\n"},
        {"five numbers", "1 0 0 0 1\n", {}, "zelcal-apply: " + path + " holds no calibration (six numbers)\n"},
        {"folded onto a line", "1 1 0 1 1 0\n", {}, "zelcal-apply: " + path + ": the calibration would send the touches far off the screen, device left as it was\n"},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
        ASSERT_EQ(Apply({"zelcalpu"}).status, 0);
        const std::vector<float> before = MatrixOf(TenBitPanel.name);
        // As confirmed, by a check before: this is no check of it.
        unlink(path.c_str());
        unlink((SandboxPath("state") + "/zelcal.confirmed").c_str());
        if (c.file)
            WriteConfirmedDataFile("zelcal", c.file);
        std::string err, out;
        ProgramEnd end = Apply({"zelcal"}, &err, &out);
        ASSERT_TRUE(end.exited);
        if (!c.refusal.empty()) {
            EXPECT_EQ(end.status, 1);
            EXPECT_EQ(err, c.refusal);
            EXPECT_EQ(MatrixOf(TenBitPanel.name), before);
            continue;
        }
        ASSERT_EQ(end.status, 0) << err;
        for (int rx : {51, 300, 512, 800, 972})
            for (int ry : {51, 512, 972}) {
                const auto landed = TouchRaw(rx, ry);
                ASSERT_TRUE(landed) << "no press for raw " << rx << ", " << ry;
                // Where the driver alone puts it, in fractions of the screen.
                const double u = rx / 1024.0, v = ry / 1024.0;
                EXPECT_NEAR(landed->x, (c.map[0] * u + c.map[1] * v + c.map[2]) * W, MappingBound)
                    << rx << ", " << ry;
                EXPECT_NEAR(landed->y, (c.map[3] * u + c.map[4] * v + c.map[5]) * H, MappingBound)
                    << rx << ", " << ry;
            }
    }
    unlink(path.c_str());
    unlink((SandboxPath("state") + "/zelcal.confirmed").c_str());
}

// What it prints must reach its reader whole, or it fails: a configuration
// cut short would lose the calibration at the next restart.
TEST_F(ApplyRunTest, AConfigurationThatCannotBeWrittenFails) {
    UseServer(1024, 768, {TenBitPanel});
    WriteConfirmedDataFile("zelcalpu", "41 1000 73 993 1");
    // clang-format off
    const struct {
        const char *output;
        const char *message;
    } cases[] = {
        {"/dev/full", "zelcal-apply: cannot write to standard output: No space left on device\n"},
        {"closed", "zelcal-apply: cannot write to standard output: Bad file descriptor\n"},
    };
    // clang-format on
    for (const auto &c : cases) {
        for (const char *option : {"--print-config", "--help"}) {
            ProgramOptions options;
            options.display = server->display;
            options.arguments = {option, "zelcalpu"};
            options.standardOutput = c.output;
            ApplyRun run = RunApply(options);
            ASSERT_TRUE(run.end && run.end->exited) << c.output << " " << option;
            EXPECT_EQ(run.end->status, 1) << c.output << " " << option;
            EXPECT_EQ(run.err, c.message) << c.output << " " << option;
        }
    }
}

// The configuration it prints, in the panel's InputDevice section of a
// freshly started server, gives the same mapping without any run.
TEST_F(ApplyRunTest, ThePrintedConfigurationGivesTheSameMappingAtServerStart) {
    UseServer(1024, 768, {TenBitPanel});
    WriteConfirmedDataFile("zelcalpu", "41 1000 73 993 1");
    const std::vector<float> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(Apply({"--reset"}).status, 0);
    std::string err, config;
    ProgramEnd end = Apply({"--print-config", "zelcalpu"}, &err, &config);
    ASSERT_TRUE(end.exited);
    ASSERT_EQ(end.status, 0) << err;
    EXPECT_EQ(MatrixOf(TenBitPanel.name), identity) << "printing must not apply";
    EXPECT_NE(config.find("Section \"InputClass\"\n"), std::string::npos) << config;
    EXPECT_NE(config.find("\tMatchProduct \"Zelcal test panel\"\n"), std::string::npos) << config;
    std::size_t option = config.find("\tOption \"TransformationMatrix\"");
    ASSERT_NE(option, std::string::npos) << config;
    std::string optionLine = config.substr(option, config.find('\n', option) + 1 - option);

    PanelModel configured = TenBitPanel;
    configured.extraOptions = optionLine;
    UseOwnServer(1024, 768, {configured});
    EXPECT_NE(MatrixOf(TenBitPanel.name), identity);
    for (auto raw : {std::make_pair(100, 200), std::make_pair(900, 950)}) {
        auto landed = TouchRaw(raw.first, raw.second);
        ASSERT_TRUE(landed);
        EXPECT_NEAR(landed->x, (raw.first - 41) * 1024.0 / (1000 - 41), MappingBound);
        EXPECT_NEAR(landed->y, (raw.second - 73) * 768.0 / (993 - 73), MappingBound);
    }
}

// Which device: the one absolute pointer, or the one named; never a guess.
TEST_F(ApplyRunTest, WithTwoPanelsOneMustBeNamed) {
    const PanelModel a{"Panel A", 1023, 1023, ""};
    const PanelModel b{"Panel B", 1023, 1023, ""};
    UseOwnServer(1024, 768, {a, b});
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    const std::vector<float> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};

    std::string err;
    ProgramEnd end = Apply({"zelcalpu"}, &err);
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(err.rfind("zelcal-apply: several devices could be meant, choose one with --device: "
                        "'Panel A' (id ",
                        0),
              0u)
        << err;
    EXPECT_NE(err.find(", 'Panel B' (id "), std::string::npos) << err;
    EXPECT_EQ(MatrixOf("Panel A"), identity);
    EXPECT_EQ(MatrixOf("Panel B"), identity);

    // By name.
    end = Apply({"--device", "Panel B", "zelcalpu"}, &err);
    EXPECT_EQ(end.status, 0) << err;
    EXPECT_EQ(MatrixOf("Panel A"), identity);
    EXPECT_NE(MatrixOf("Panel B"), identity);
    auto landed = TouchRaw(515, 520, 1);
    ASSERT_TRUE(landed);
    EXPECT_NEAR(landed->x, (515 - 40) * 1024.0 / 950, MappingBound);

    // By id, taken from what it said.
    Apply({"zelcalpu"}, &err);
    const std::string named = "'Panel A' (id ";
    std::size_t at = err.find(named);
    ASSERT_NE(at, std::string::npos);
    std::string id = std::to_string(std::atoi(err.c_str() + at + named.size()));
    std::string out;
    end = Apply({"-d", id, "--verbose", "zelcalpu"}, &err, &out);
    EXPECT_EQ(end.status, 0) << err;
    EXPECT_NE(MatrixOf("Panel A"), identity);
    EXPECT_EQ(out.rfind("zelcal-apply: device " + named + id + "), raw x 0 to 1023, y 0 to 1023\n" +
                            "zelcal-apply: area: monitor DUMMY0, the whole 1024x768 screen, "
                            "rotation normal\n" +
                            "zelcal-apply: matrix 1.07789469 0 -0.042105265 ",
                        0),
              0u)
        << out;

    // A name nothing has.
    end = Apply({"--device", "Panel C", "zelcalpu"}, &err);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(err.rfind("zelcal-apply: no input device 'Panel C'; absolute pointers: 'Panel A'", 0),
              0u)
        << err;
}

// Names are the devices' own: a number may be one device's id and another's
// name, a name may hold what a terminal or xorg.conf would act on.
TEST_F(ApplyRunTest, NamesFromTheServerAreTakenAtTheirWord) {
    const PanelModel panelA{"Panel A", 1023, 1023, ""};            // id 6
    const PanelModel six{"6", 1023, 1023, ""};                     // id 7
    const PanelModel bar{"Touch|Mouse", 1023, 1023, ""};           // id 8
    const PanelModel tab{"Tab\tpanel", 1023, 1023, ""};            // id 9
    const PanelModel evil{"Evil\x1b]0;owned\x07", 1023, 1023, ""}; // id 10
    UseOwnServer(1024, 768, {panelA, six, bar, tab, evil});
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    // clang-format off
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string err;  // the whole of it, or its start where it ends in "..."
    } cases[] = {
        {{"-d", "6", "zelcalpu"}, 1, "zelcal-apply: '6' is the id of 'Panel A' and the name of '6' (id 7); give the id of the one meant\n"},
        {{"-d", "7", "zelcalpu"}, 0, ""},
        {{"-d", "4294967302", "zelcalpu"}, 1, "zelcal-apply: no input device '4294967302'; absolute pointers: ..."},
        {{"zelcalpu"}, 1, "zelcal-apply: several devices could be meant, choose one with --device: 'Panel A' (id 6), '6' (id 7), 'Touch|Mouse' (id 8), 'Tab\\x09panel' (id 9), 'Evil\\x1b]0;owned\\x07' (id 10)\n"},
        {{"-c", "-d", "8", "zelcalpu"}, 1, "zelcal-apply: the name of 'Touch|Mouse' cannot stand in a configuration file\n"},
        {{"-c", "-d", "10", "zelcalpu"}, 1, "zelcal-apply: the name of 'Evil\\x1b]0;owned\\x07' cannot stand in a configuration file\n"},
        {{"-c", "-d", "9", "zelcalpu"}, 0, ""},
        {{"-v", "-d", "10", "zelcalpu"}, 0, ""},
    };
    // clang-format on
    for (const auto &c : cases) {
        std::string err, out;
        ProgramEnd end = Apply(c.arguments, &err, &out);
        const std::string what = CommandLine(c.arguments);
        ASSERT_TRUE(end.exited) << what;
        EXPECT_EQ(end.status, c.status) << what << ": " << err;
        if (c.err.size() > 3 && c.err.substr(c.err.size() - 3) == "...")
            EXPECT_EQ(err.rfind(c.err.substr(0, c.err.size() - 3), 0), 0u) << err;
        else
            EXPECT_EQ(err, c.err) << what;
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << what;
    }
    EXPECT_NE(MatrixOf("6"), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(MatrixOf("Panel A"), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

// A panel that is there but cannot take touches is named for what it is,
// with the command that mends it.
TEST_F(ApplyRunTest, ADisabledOrFloatingPanelIsCalledSo) {
    UseOwnServer(1024, 768, {TenBitPanel});
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    const int id = DeviceId(TenBitPanel.name);
    const std::string ids = std::to_string(id);
    const std::string named = "zelcal-apply: '" + TenBitPanel.name + "' (id " + ids + ") ";
    // Floating first: it is mended by attaching the panel again. Enabling a
    // disabled serial panel makes its driver wait for the panel to answer,
    // which the test's panel does not, so that one comes last.
    // clang-format off
    const struct {
        const char *what;
        bool disable; // else float
        std::string message;
    } cases[] = {
        {"floating", false, named + "is floating, attached to no master pointer; attach it with: xinput reattach " + ids + " 'Virtual core pointer'\n"},
        {"disabled", true, named + "is disabled; enable it with: xinput enable " + ids + "\n"},
    };
    // clang-format on
    for (const auto &c : cases) {
        if (c.disable)
            DisableDevice(id);
        else
            FloatDevice(id);
        for (const std::vector<std::string> &arguments :
             {std::vector<std::string>{"zelcalpu"}, {"--device", TenBitPanel.name, "zelcalpu"}}) {
            std::string err;
            ProgramEnd end = Apply(arguments, &err);
            ASSERT_TRUE(end.exited) << c.what;
            EXPECT_EQ(end.status, 1) << c.what;
            EXPECT_EQ(err, c.message) << c.what;
        }
        if (!c.disable) {
            AttachDevice(id);
            ASSERT_EQ(Apply({"zelcalpu"}).status, 0) << "after " << c.what;
        }
    }
}

// Which monitor the panel is mapped onto: said with --verbose and in the
// configuration's comment, with why on a screen of several; recorded for
// the calibration programs where it is applied; a monitor it cannot have
// changes nothing, and the message names what it can have.
TEST_F(ApplyRunTest, TheMonitorIsNamedAndAnUnknownOrInactiveOneRefused) {
    UseOwnServer(1024, 768, {TenBitPanel}, 2048);
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    const std::string one = "candidates: DUMMY0 1024x768+0+0 (primary); outputs: DUMMY0";
    const std::string two =
        "candidates: DUMMY0 1024x768+0+0 (primary), DUMMY1 800x600+1024+0; outputs: DUMMY0, DUMMY1";
    const std::string three =
        "candidates: TOUCH 800x600+1024+0 (primary), DUMMY0 1024x768+0+0 (primary), DUMMY1 "
        "800x600+1024+0; "
        "outputs: DUMMY0, DUMMY1";
    const std::string four = "candidates: TOUCH 800x600+1024+0 (primary), BOTH 1824x768+0+0; "
                             "outputs: DUMMY0, DUMMY1";
    // clang-format off
    const struct {
        // 1: DUMMY0; 2: DUMMY1 right of it; 3: and two of the user's, TOUCH
        // (primary, so the first of the list) and SMALL; 4: and LOW, and BOTH
        // made of the two outputs, whose names are then no monitor's.
        int monitors;
        std::vector<std::string> arguments;
        int status;
        std::string said; // the line on standard error, or one of those on standard output
        std::string recorded; // what zelcalpu's record holds afterwards
    } cases[] = {
        {1, {"-c", "zelcalpu"}, 0, "# Made for monitor DUMMY0, the whole 1024x768 screen, rotation normal: it holds while\n", ""},
        {1, {"-v", "zelcalpu"}, 0, "zelcal-apply: area: monitor DUMMY0, the whole 1024x768 screen, rotation normal\n", "DUMMY0"},
        {1, {"-v", "-o", "DUMMY0", "zelcalpu"}, 0, "zelcal-apply: area: monitor DUMMY0, 1024x768+0+0 of a 1024x768 screen, rotation normal\n", "DUMMY0"},
        {1, {"-o", "HDMI-9", "zelcalpu"}, 1, "zelcal-apply: no monitor or output 'HDMI-9'; " + one + "\n", "DUMMY0"},
        {1, {"--output", "DUMMY3", "zelcalpu"}, 1, "zelcal-apply: output 'DUMMY3' is not active; " + one + "\n", "DUMMY0"},
        // Recorded above: DUMMY0 stays, primary or not.
        {2, {"-v", "zelcalpu"}, 0, "zelcal-apply: area: monitor DUMMY0, 1024x768+0+0 of a 1824x768 screen, rotation normal, the monitor zelcal-apply mapped the panel onto\n", "DUMMY0"},
        {2, {"-c", "-o", "DUMMY1", "zelcalpu"}, 0, "# Made for monitor DUMMY1, 800x600+1024+0 of a 1824x768 screen, rotation normal, the one asked for with --output: it holds while\n", "DUMMY0"},
        {2, {"-v", "--output", "DUMMY1", "zelcalpu"}, 0, "zelcal-apply: area: monitor DUMMY1, 800x600+1024+0 of a 1824x768 screen, rotation normal, the one asked for with --output\n", "DUMMY1"},
        {2, {"-v", "zelcalpu"}, 0, "zelcal-apply: area: monitor DUMMY1, 800x600+1024+0 of a 1824x768 screen, rotation normal, the monitor zelcal-apply mapped the panel onto\n", "DUMMY1"},
        {2, {"-v", "--reset"}, 0, "zelcal-apply: area: monitor DUMMY0, 1024x768+0+0 of a 1824x768 screen, rotation normal, the primary monitor\n", "DUMMY1"},
        {2, {"-o", "HDMI-9", "zelcalpu"}, 1, "zelcal-apply: no monitor or output 'HDMI-9'; " + two + "\n", "DUMMY1"},
        {2, {"-o", "DUMMY3", "zelcalpu"}, 1, "zelcal-apply: output 'DUMMY3' is not active; " + two + "\n", "DUMMY1"},
        // The first monitor of the list, and a name no output has.
        {3, {"-v", "-o", "TOUCH", "zelcalpu"}, 0, "zelcal-apply: area: monitor TOUCH, 800x600+1024+0 of a 1824x768 screen, rotation normal, the one asked for with --output\n", "TOUCH"},
        {3, {"-o", "SMALL", "zelcalpu"}, 1, "zelcal-apply: 'SMALL' 32x32+0+0 is too small to calibrate on; " + three + "\n", "TOUCH"},
        {4, {"-o", "LOW", "zelcalpu"}, 1, "zelcal-apply: 'LOW' 200x32+0+100 is too small to calibrate on; " + four + "\n", "TOUCH"},
        // An output where its CRTC shows it.
        {4, {"-v", "-o", "DUMMY1", "zelcalpu"}, 0, "zelcal-apply: area: monitor DUMMY1, 800x600+1024+0 of a 1824x768 screen, rotation normal, the one asked for with --output\n", "DUMMY1"},
    };
    // clang-format on
    int monitors = 1;
    for (const auto &c : cases) {
        if (c.monitors > 1 && monitors < 2) {
            ASSERT_TRUE(AddMonitor(*server, "DUMMY1", 800, 600, "--right-of DUMMY0"));
            monitors = 2;
        }
        if (c.monitors > 2 && monitors < 3) {
            ASSERT_TRUE(Xrandr(*server, "--setmonitor *TOUCH 800/212x600/159+1024+0 none"));
            ASSERT_TRUE(Xrandr(*server, "--setmonitor SMALL 32/8x32/8+0+0 none"));
            monitors = 3;
        }
        if (c.monitors > 3 && monitors < 4) {
            ASSERT_TRUE(Xrandr(*server, "--setmonitor LOW 200/53x32/8+0+100 none"));
            ASSERT_TRUE(Xrandr(*server, "--setmonitor BOTH 1824/482x768/203+0+0 DUMMY0,DUMMY1"));
            monitors = 4;
        }
        const std::vector<float> before = MatrixOf(TenBitPanel.name);
        std::string err, out;
        ProgramEnd end = Apply(c.arguments, &err, &out);
        const std::string what = CommandLine(c.arguments);
        ASSERT_TRUE(end.exited) << what;
        EXPECT_EQ(end.status, c.status) << what << ": " << err;
        if (c.status != 0) {
            EXPECT_EQ(err, c.said) << what;
            EXPECT_EQ(MatrixOf(TenBitPanel.name), before) << what;
        } else {
            EXPECT_NE(out.find(c.said), std::string::npos) << what << ": " << out;
        }
        EXPECT_EQ(RecordedMonitor("zelcalpu"), c.recorded) << what;
    }
}

// The panel goes while zelcal-apply works on it: one line, not Xlib's six.
TEST_F(ApplyRunTest, AnXErrorIsOneLine) {
    UseServer(1024, 768, {TenBitPanel});
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    ApplyRun run = ApplyPreloaded(ZELCAL_GONE_DEVICE, {"zelcalpu"});
    ASSERT_TRUE(run.end && run.end->exited);
    EXPECT_EQ(run.end->status, 1);
    const std::string &err = run.err;
    // The request by its major code, XInput's, and its minor one,
    // XIChangeProperty's.
    int xinput = 0, event, error;
    ASSERT_TRUE(XQueryExtension(dpy, "XInputExtension", &xinput, &event, &error));
    EXPECT_EQ(err.rfind("zelcal-apply: the X server refused request " + std::to_string(xinput) +
                            "." + std::to_string(X_XIChangeProperty) + ": ",
                        0),
              0u)
        << err;
    EXPECT_NE(err.find("BadDevice"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    std::printf("%s", err.c_str());
}

// Where the matrix could not be set, the monitor is not recorded as the
// panel's: the record would name a mapping that was never made.
TEST_F(ApplyRunTest, AMappingNeverMadeIsNotRecorded) {
    UseOwnServer(1024, 768, {TenBitPanel}, 2048);
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    ASSERT_TRUE(AddMonitor(*server, "DUMMY1", 800, 600, "--right-of DUMMY0"));
    ASSERT_EQ(Apply({"--output", "DUMMY0", "zelcalpu"}).status, 0);
    ASSERT_EQ(RecordedMonitor("zelcalpu"), "DUMMY0");
    ApplyRun run = ApplyPreloaded(ZELCAL_GONE_DEVICE, {"--output", "DUMMY1", "zelcalpu"});
    ASSERT_TRUE(run.end && run.end->exited);
    EXPECT_EQ(run.end->status, 1) << run.err;
    EXPECT_EQ(RecordedMonitor("zelcalpu"), "DUMMY0");
}

// The server gone in the middle of a run: one line, status 1, not Xlib's
// report of several.
TEST_F(ApplyRunTest, LosingTheServerIsOneLine) {
    UseOwnServer(1024, 768, {TenBitPanel});
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    ProgramOptions options;
    options.display = server->display;
    options.arguments = {"zelcalpu"};
    options.environment = Preloading(ZELCAL_STOP_AFTER_CONNECT);
    RunningProgram apply =
        ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-apply", options);
    // Connected and stopped; then the server itself stopped, so that the
    // run is surely in the middle of asking when the server goes. A grab
    // would not do: it ends with the test's connection, and a loaded
    // machine may let the server answer the run before it is killed.
    ASSERT_TRUE(WaitFor([&] {
        std::string stat = ReadWholeFile("/proc/" + std::to_string(apply.pid) + "/stat");
        std::size_t end = stat.rfind(')');
        return end != std::string::npos && stat.compare(end + 1, 3, " T ") == 0;
    }));
    XCloseDisplay(dpy);
    dpy = nullptr;
    kill(server->pid, SIGSTOP);
    kill(apply.pid, SIGCONT);
    ASSERT_TRUE(WaitsOnTheServer(apply));
    kill(server->pid, SIGKILL);
    auto end = WaitForEnd(apply);
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 1);
    EXPECT_EQ(StandardError(apply), "zelcal-apply: lost the connection to the X server\n");
}

// A device with no transformation matrix to set, as the preloaded library
// makes every device seem: said so, and nothing set.
TEST_F(ApplyRunTest, ADeviceWithoutAMatrixIsRefused) {
    UseServer(1024, 768, {TenBitPanel});
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    ASSERT_EQ(Apply({"--reset"}).status, 0);
    ApplyRun run = ApplyPreloaded(ZELCAL_NO_MATRIX, {"zelcalpu"});
    ASSERT_TRUE(run.end && run.end->exited);
    EXPECT_EQ(run.end->status, 1);
    EXPECT_EQ(
        run.err,
        "zelcal-apply: 'Zelcal test panel' has no Coordinate Transformation Matrix property\n");
    EXPECT_EQ(MatrixOf(TenBitPanel.name), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST_F(ApplyRunTest, WithoutATouchPanelOrADisplayItSaysSoAndFails) {
    const VirtualScreen *xvfb = UseOwnXvfb(1024, 768);
    // clang-format off
    struct {
        std::string display;
        const char *message;
    } cases[] = {
        {xvfb->display, "zelcal-apply: no touch panel is connected\n"},
        {"", "zelcal-apply: cannot open display: DISPLAY is not set\n"},
        {":", "zelcal-apply: cannot open display :\n"},
    };
    // clang-format on
    for (const auto &c : cases) {
        ProgramOptions options;
        options.display = c.display;
        options.arguments = {"zelcalpu"};
        ApplyRun run = RunApply(options);
        ASSERT_TRUE(run.end && run.end->exited);
        EXPECT_EQ(run.end->status, 1) << c.message;
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
}

// A wrong command line changes nothing and says how it goes.
TEST(ApplyCommandLineTest, AWrongCommandLineIsRefusedWithStatus2) {
    // clang-format off
    const struct {
        std::vector<std::string> arguments;
        std::string firstLine;
    } cases[] = {
        {{"zelcalx"}, "zelcal-apply: no calibration program 'zelcalx' (zelcalpu, zelcals or zelcal)"},
        {{}, "zelcal-apply: no calibration program named: give zelcalpu, zelcals or zelcal"},
        {{"zelcalpu", "zelcals"}, "zelcal-apply: one calibration program only, yet 'zelcals' was given too"},
        {{"--reset", "zelcalpu"}, "zelcal-apply: --reset takes no calibration program, yet 'zelcalpu' was given"},
        {{"--calibrate", "zelcalpu"}, "zelcal-apply: unrecognized option '--calibrate'"},
        {{"--calibrate=now", "zelcalpu"}, "zelcal-apply: unrecognized option '--calibrate'"},
        {{"zelcalpu", "--device"}, "zelcal-apply: option '--device' needs a value"},
        {{"zelcalpu", "-d"}, "zelcal-apply: option '-d' needs a value"},
        {{"zelcalpu", "-vd"}, "zelcal-apply: option '-d' needs a value"},
        {{"-xv", "zelcalpu"}, "zelcal-apply: unrecognized option '-x'"},
        {{"-v", "-xv", "zelcalpu"}, "zelcal-apply: unrecognized option '-x'"},
        {{"-v", "-cx", "zelcalpu"}, "zelcal-apply: unrecognized option '-x'"},
        {{"-:", "zelcalpu"}, "zelcal-apply: unrecognized option '-:'"},
        {{"--reset=1"}, "zelcal-apply: option '--reset' takes no value"},
        {{"--verb=yes", "zelcalpu"}, "zelcal-apply: option '--verbose' takes no value"},
        {{"--watch", "--print-config", "zelcalpu"}, "zelcal-apply: --watch and --print-config do not go together"},
        {{"-w"}, "zelcal-apply: no calibration program named: give zelcalpu, zelcals or zelcal"},
        {{"--watch", "--device=", "zelcalpu"}, "zelcal-apply: option '--device' needs a name or an id, not an empty one"},
        {{"-d", "", "zelcalpu"}, "zelcal-apply: option '--device' needs a name or an id, not an empty one"},
        {{"--output=", "zelcalpu"}, "zelcal-apply: option '--output' needs a name, not an empty one"},
        {{"--check-time", "2", "zelcalpu"}, "zelcal-apply: option '--check-time' needs a number of seconds from 3 to 600, not '2'"},
        {{"-t", "1", "zelcalpu"}, "zelcal-apply: option '--check-time' needs a number of seconds from 3 to 600, not '1'"},
        {{"--check-time=20s", "zelcalpu"}, "zelcal-apply: option '--check-time' needs a number of seconds from 3 to 600, not '20s'"},
        {{"--check-time", "601", "zelcalpu"}, "zelcal-apply: option '--check-time' needs a number of seconds from 3 to 600, not '601'"},
        {{"--adopt", "--check", "zelcalpu"}, "zelcal-apply: --adopt goes with none of --watch, --print-config, --reset, --remove and --check"},
    };
    // clang-format on
    for (const auto &c : cases) {
        ProgramOptions options;
        options.arguments = c.arguments;
        ApplyRun run = RunApply(options);
        ASSERT_TRUE(run.end && run.end->exited);
        EXPECT_EQ(run.end->status, 2) << c.firstLine;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.firstLine);
        // Then how it goes.
        EXPECT_NE(run.err.find("\nusage: zelcal-apply "), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }

    ProgramOptions options;
    options.arguments = {"--help"};
    ApplyRun run = RunApply(options);
    ASSERT_TRUE(run.end && run.end->exited);
    EXPECT_EQ(run.end->status, 0);
    EXPECT_NE(run.out.find("\n  -h, --help "), std::string::npos);
}

} // namespace
