/*
 * Runs the calibration programs with various ZelFont files in the sandbox and compares what they
 * show, how they end and what data file they leave. Each test writes ZelFont before Start, so that
 * it is there from the program's first moment. Usable files are judged by the picture of the
 * cross, unusable ones by the exit status, Xlib's error text and an old calibration that must stay
 * unchanged.
 */
#include "CalibrationFixture.h"

#include <X11/keysym.h>
#include <sys/stat.h>

namespace {

using SettingsRunTest = CalibrationFixture;

TEST_F(SettingsRunTest, DrawsTheTextOfTheFileInTheFontOfTheFile) {
    UseScreen(1024, 768);
    // The first line is the text. The blank line and the leading spaces are skipped, and only the
    // next word, "fixed", names the font.
    WriteWholeFile(SandboxDir() + "/ZelFont", "Touch the red cross\n\n   fixed and the rest\n");
    Start(Zelcals);
    ASSERT_TRUE(ShowsCross(0, "Touch the red cross", "fixed"));
    Touch(dpy, 77, 58);
    ASSERT_TRUE(ShowsCross(1, "Touch the red cross", "fixed"));
    Touch(dpy, 947, 709);
    auto end = End();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(ReadWholeFile(DataPath()), "9 4085 11 4078 1");
}

TEST_F(SettingsRunTest, AnEmptyFirstLineLeavesOnlyTheCross) {
    UseScreen(800, 600);
    WriteWholeFile(SandboxDir() + "/ZelFont", "\n-misc-fixed-bold-r-normal--13-*\n");
    Start(Zelcalpu);
    // With no text there is no letter to draw, so the picture can be asked for in fixed although
    // the file names a bold font.
    ASSERT_TRUE(ShowsCross(0, "", "fixed"));
    TapKey(dpy, XK_e);
    auto end = End();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 2);
}

// Nothing will ever write to it; the program must not wait for that.
TEST_F(SettingsRunTest, ASettingsFileThatIsNoRegularFileIsPassedOver) {
    UseScreen(1024, 768);
    const std::string path = SandboxDir() + "/ZelFont";
    // A plain open for reading blocks on a FIFO until some process opens it for writing, which
    // none does here.
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    Start(Zelcalpu);
    ASSERT_TRUE(TouchBothCrosses());
    auto end = End();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(ReadWholeFile(DataPath()), FreshCalibration);
    struct stat info;
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

struct BadSettings {
    const char *what;
    const char *file;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type.
void PrintTo(const BadSettings &c, std::ostream *os) {
    *os << c.what;
}

class BadSettingsTest : public CalibrationFixture,
                        public ::testing::WithParamInterface<BadSettings> {};

// No usable font: Xlib's own error report ends the program before any touch
// is taken, and the calibration in effect stays.
TEST_P(BadSettingsTest, EndsAtStartUpWritingNothing) {
    UseScreen(1024, 768);
    WriteWholeFile(SandboxDir() + "/ZelFont", GetParam().file);
    WriteWholeFile(ZelcalpuDataPath(), OldCalibration);
    Start(Zelcalpu);
    auto end = End();
    ASSERT_TRUE(end.has_value()) << "the program kept running";
    // Xlib's report ends the process with status 1, as the other failures do.
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->status, 1);
    EXPECT_NE(StandardError(run).find("BadName"), std::string::npos) << StandardError(run);
    EXPECT_EQ(ReadWholeFile(ZelcalpuDataPath()), OldCalibration);
    EXPECT_EQ(OtherEntries(ZelcalpuDataFile), std::vector<std::string>{"ZelFont"});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, BadSettingsTest, ::testing::Values(
    BadSettings{"empty file", ""},
    BadSettings{"one line only", "Some text\n"},
    BadSettings{"no line break at all", "Touch here"},
    BadSettings{"a font that matches nothing", "Text\n-nosuch-font-that-matches-nothing-*\n"}));
// clang-format on

} // namespace
