/*
 * Runs zelcal-apply as a separate program and checks what it does to a panel's transformation
 * matrix and to where touches land. The panel tests share one path: start a server with one or two
 * panels, write a data file, run the program through Apply, then read the matrix back with
 * MatrixOf or send raw readings with TouchRaw. The data file has to be in place before the run
 * that reads it. Failure cases also check the exit status and message: 1 when the work cannot be
 * done, 2 when the command line is wrong.
 */
#include "RealPanelFixture.h"

#include "harness/FileContents.h"
#include "harness/VirtualScreen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The name is also the key for MatrixOf, and the printed MatchProduct line is checked against it
// as a literal, so a new name has to be changed there too.
const PanelSpec TenBitPanel{"Zelcal test panel", 1023, 1023, ""};

// How far from the data file's mapping a touch may land, in pixels. The
// server holds the matrix in single precision and positions in 16.16 fixed
// point: measured here, 0.0005 pixels at most.
constexpr double MappingBound = 0.01;

// The expected range is written out beside the file text and not parsed from it, so a misreading
// by the program cannot repeat itself in the expectation. Left may be larger than right, which is
// how an inverted axis is given.
struct ApplyCase {
    const char *what;
    const char *file; // the data file; nullptr for none
    double range[4];  // the mapping it stands for: raw at left, right, top, bottom
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ApplyCase. Without it a case would be printed as raw bytes.
void PrintTo(const ApplyCase &c, std::ostream *os) {
    *os << c.what;
}

class ApplyTest : public RealPanelFixture, public ::testing::WithParamInterface<ApplyCase> {};

// Raw readings across the panel land where the data file's mapping puts them.
TEST_P(ApplyTest, RawReadingsLandWhereTheDataFileMapsThem) {
    const ApplyCase &c = GetParam();
    UseServer(1024, 768, {TenBitPanel});
    // Without a file the panel's full range 0 to 1023 is expected, the same as for the malformed
    // file.
    if (c.file)
        WriteWholeFile(DataPath("zelcalpu"), c.file);
    std::string err;
    ProgramEnd end = Apply({"zelcalpu"}, &err);
    ASSERT_TRUE(end.exited);
    ASSERT_EQ(end.status, 0) << err;
    // This holds for the missing and the malformed file too: falling back to the full range is
    // neither an error nor worth a message.
    EXPECT_EQ(err, "");

    double worst = 0;
    for (double fx : {0.05, 0.3, 0.5, 0.77, 0.95}) {
        for (double fy : {0.05, 0.5, 0.95}) {
            // Readings are whole numbers, so the fraction is rounded first and the expected pixel
            // is computed from the rounded reading. One raw unit is about 1.08 pixels at 40 to
            // 990, far more than MappingBound.
            int rx = static_cast<int>(std::lround(c.range[0] + fx * (c.range[1] - c.range[0])));
            int ry = static_cast<int>(std::lround(c.range[2] + fy * (c.range[3] - c.range[2])));
            auto landed = TouchRaw(rx, ry);
            ASSERT_TRUE(landed) << "no press for raw " << rx << ", " << ry;
            // With 40 to 990 and fx 0.3 the reading is 325, and 285 * 1024 / 950 gives 307.2.
            // Inverted, the reading is 705 and both differences are negative, which gives 307.2
            // again.
            double x = (rx - c.range[0]) * W / (c.range[1] - c.range[0]);
            double y = (ry - c.range[2]) * H / (c.range[3] - c.range[2]);
            EXPECT_NEAR(landed->x, x, MappingBound) << "raw " << rx << ", " << ry;
            EXPECT_NEAR(landed->y, y, MappingBound) << "raw " << rx << ", " << ry;
            worst = std::max({worst, std::fabs(landed->x - x), std::fabs(landed->y - y)});
        }
    }
    // Only reported; the checks above decide whether the test passes.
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
    WriteWholeFile(DataPath("zelcalpu"), "40 990 60 980 0");
    ASSERT_EQ(Apply({"zelcalpu"}).status, 0);
    // Shows that there is a calibration to undo; otherwise a reset that did nothing would pass.
    ASSERT_NE(MatrixOf(TenBitPanel.name), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));

    std::string err;
    ProgramEnd end = Apply({"--reset"}, &err);
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.status, 0) << err;
    EXPECT_EQ(MatrixOf(TenBitPanel.name), (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    auto landed = TouchRaw(512, 1000);
    ASSERT_TRUE(landed);
    // The divisor 1024 tells the identity from the mapping used without a data file: raw 512 lands
    // at 512 here, but at about 512.5 with 0 to 1023.
    EXPECT_NEAR(landed->x, 512.0 * W / 1024, MappingBound);
    EXPECT_NEAR(landed->y, 1000.0 * H / 1024, MappingBound);
}

// A division by zero is no calibration: the device keeps what it had.
TEST_F(ApplyRunTest, AnEmptyRangeLeavesTheDeviceAsItWas) {
    UseServer(1024, 768, {TenBitPanel});
    WriteWholeFile(DataPath("zelcalpu"), "40 990 60 980 0");
    ASSERT_EQ(Apply({"zelcalpu"}).status, 0);
    // A calibrated matrix, not the identity, so falling back to the identity would be noticed as
    // well.
    const std::vector<float> before = MatrixOf(TenBitPanel.name);

    // One file is empty in x, the other in y, so each axis has to be checked by the program.
    for (const char *file : {"500 500 60 980 0", "40 990 7 7 1"}) {
        WriteWholeFile(DataPath("zelcalpu"), file);
        std::string err, out;
        ProgramEnd end = Apply({"zelcalpu"}, &err, &out);
        ASSERT_TRUE(end.exited);
        EXPECT_EQ(end.status, 1) << file;
        EXPECT_EQ(err, "zelcal-apply: " + DataPath("zelcalpu") +
                           ": calibration range is empty, device left as it was\n");
        EXPECT_EQ(out, "");
        EXPECT_EQ(MatrixOf(TenBitPanel.name), before) << file;
    }
}

// The configuration it prints, in the panel's InputDevice section of a
// freshly started server, gives the same mapping without any run.
TEST_F(ApplyRunTest, ThePrintedConfigurationGivesTheSameMappingAtServerStart) {
    UseServer(1024, 768, {TenBitPanel});
    WriteWholeFile(DataPath("zelcalpu"), "41 1000 73 993 1");
    const std::vector<float> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Starts from the identity, so that a matrix set by --print-config would show.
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
    // The count runs through the newline: with the option at 100 and the newline at 160 it is 61.
    // Were there no newline, the unsigned sum would wrap and substr would take the rest of the
    // text.
    std::string optionLine = config.substr(option, config.find('\n', option) + 1 - option);

    PanelSpec configured = TenBitPanel;
    configured.extraOptions = optionLine;
    UseOwnServer(1024, 768, {configured});
    // No run has touched this server, so the matrix can only come from the configured option.
    EXPECT_NE(MatrixOf(TenBitPanel.name), identity);
    for (auto raw : {std::make_pair(100, 200), std::make_pair(900, 950)}) {
        auto landed = TouchRaw(raw.first, raw.second);
        ASSERT_TRUE(landed);
        // Raw 100 is expected near 63.0, from 59 * 1024 / 959.
        EXPECT_NEAR(landed->x, (raw.first - 41) * 1024.0 / (1000 - 41), MappingBound);
        EXPECT_NEAR(landed->y, (raw.second - 73) * 768.0 / (993 - 73), MappingBound);
    }
}

// Which device: the one absolute pointer, or the one named; never a guess.
TEST_F(ApplyRunTest, WithTwoPanelsOneMustBeNamed) {
    const PanelSpec a{"Panel A", 1023, 1023, ""};
    const PanelSpec b{"Panel B", 1023, 1023, ""};
    UseOwnServer(1024, 768, {a, b});
    WriteWholeFile(DataPath("zelcalpu"), "40 990 60 980 0");
    const std::vector<float> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};

    std::string err;
    ProgramEnd end = Apply({"zelcalpu"}, &err);
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.status, 1);
    // Searching backwards from position 0 can only match at the start, so this tests a prefix and
    // leaves the id open.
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
    // 475 * 1024 / 950 is 512, while a panel still at the identity would land at 515.
    EXPECT_NEAR(landed->x, (515 - 40) * 1024.0 / 950, MappingBound);

    // By id, taken from what it said.
    Apply({"zelcalpu"}, &err);
    const std::string named = "'Panel A' (id ";
    std::size_t at = err.find(named);
    ASSERT_NE(at, std::string::npos);
    // atoi stops at the closing parenthesis, so "6), ..." becomes "6".
    std::string id = std::to_string(std::atoi(err.c_str() + at + named.size()));
    std::string out;
    end = Apply({"-d", id, "--verbose", "zelcalpu"}, &err, &out);
    EXPECT_EQ(end.status, 0) << err;
    EXPECT_NE(MatrixOf("Panel A"), identity);
    // The matrix works on positions as fractions of the screen, where the driver has already
    // divided the reading by 1024. The scale is therefore 1024 / 950 and the offset -40 / 950,
    // printed with single precision digits.
    EXPECT_EQ(out.rfind("zelcal-apply: " + named + id + "): 1.07789469 0 -0.042105265 ", 0), 0u)
        << out;

    // A name nothing has.
    end = Apply({"--device", "Panel C", "zelcalpu"}, &err);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(err.rfind("zelcal-apply: no input device 'Panel C'; absolute pointers: 'Panel A'", 0),
              0u)
        << err;
}

TEST_F(ApplyRunTest, WithoutATouchPanelOrADisplayItSaysSoAndFails) {
    VirtualScreen xvfb = StartVirtualScreen(1024, 768);
    // clang-format off
    struct {
        std::string display;
        const char *message;
    } cases[] = {
        {xvfb.display, "zelcal-apply: no touch panel: no enabled absolute pointer device other than XTEST\n"},
        {"", "zelcal-apply: cannot open display\n"},
    };
    // clang-format on
    for (const auto &c : cases) {
        ProgramOptions options;
        options.display = c.display;
        options.arguments = {"zelcalpu"};
        // The leading :: is needed because the fixture has a StartProgram of its own, which would
        // hide this one.
        RunningProgram apply =
            ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-apply", options);
        auto end = WaitForEnd(apply);
        // The end is tested before it is dereferenced, as there may be none to look at.
        ASSERT_TRUE(end && end->exited);
        EXPECT_EQ(end->status, 1) << c.message;
        EXPECT_EQ(StandardError(apply), c.message);
        EXPECT_EQ(StandardOutput(apply), "");
    }
    StopVirtualScreen(xvfb);
}

// A wrong command line changes nothing and says how it goes.
TEST(ApplyCommandLineTest, AWrongCommandLineIsRefusedWithStatus2) {
    // clang-format off
    const struct {
        std::vector<std::string> arguments;
        std::string firstLine;
    } cases[] = {
        {{"zelcalx"}, "zelcal-apply: no calibration program 'zelcalx' (zelcalpu or zelcals)"},
        {{}, "usage: zelcal-apply [--device NAME|ID] [--print-config] [--verbose] PROGRAM"},
        {{"zelcalpu", "zelcals"}, "usage: zelcal-apply [--device NAME|ID] [--print-config] [--verbose] PROGRAM"},
        {{"--reset", "zelcalpu"}, "usage: zelcal-apply [--device NAME|ID] [--print-config] [--verbose] PROGRAM"},
        {{"--calibrate", "zelcalpu"}, "zelcal-apply: unrecognized option '--calibrate'"},
        {{"zelcalpu", "--device"}, "zelcal-apply: option '--device' needs a value"},
    };
    // clang-format on
    for (const auto &c : cases) {
        ProgramOptions options;
        options.arguments = c.arguments;
        RunningProgram apply =
            ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-apply", options);
        auto end = WaitForEnd(apply);
        ASSERT_TRUE(end && end->exited);
        EXPECT_EQ(end->status, 2) << c.firstLine;
        std::string err = StandardError(apply);
        // Only the first line is compared, so text after it may change freely. Without a newline
        // the whole output is taken.
        EXPECT_EQ(err.substr(0, err.find('\n')), c.firstLine);
        EXPECT_EQ(StandardOutput(apply), "");
    }
}

} // namespace
