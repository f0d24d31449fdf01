#pragma once

// Before any X header: Xlib's None and Bool macros would break it.
#include <gtest/gtest.h>

#include "harness/FakeInput.h"
#include "harness/FileContents.h"
#include "harness/ProgramRun.h"
#include "harness/ScreenImage.h"
#include "harness/VirtualScreen.h"

#include <X11/Xlib.h>
#include <optional>
#include <string>

// A program as the tests see it from outside: its name, data file and where
// its crosses are in panel units.
struct ProgramUnderTest {
    const char *name;
    const char *dataFile;
    double panelMax;
    double crossAt[2];
};

inline const ProgramUnderTest Zelcalpu{"zelcalpu", "ZeltDataP", 1023, {50, 973}};
inline const ProgramUnderTest Zelcals{"zelcals", "ZeltDataS", 4095, {300, 3795}};

// The scenario most runs play, on a 1024 by 768 screen: zelcalpu's data file
// holds an old flag-0 calibration, and the user touches near each cross.
inline const char *const ZelcalpuDataFile = "ZeltDataP";
inline const char *const OldCalibration = "40 990 60 980 0";
struct ScreenPoint {
    int x, y;
};
inline constexpr ScreenPoint FirstTouch{52, 49};
inline constexpr ScreenPoint SecondTouch{985, 742};
// What zelcalpu writes for those touches, composed with the old calibration,
// and with no data file at all.
inline const char *const ComposedCalibration = "41 1000 73 993 1";
inline const char *const FreshCalibration = "1 1023 15 1023 1";

inline const char *const DefaultMessage = "Please touch the cross !";
inline const char *const DefaultFont = "-*-*-*-R-*-*-14-*";

// Runs the programs built for the tests, whose files live in a sandbox
// directory of the build tree that every test starts empty.
class CalibrationFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Connects to a virtual screen of that size, started on first use.
    void UseScreen(int width, int height);
    // A virtual screen of its own (and a second screen of `secondScreen`,
    // such as "800x600", where given), stopped when the test ends however
    // it ends.
    void UseOwnScreen(int width, int height, const std::string &secondScreen = "");
    // Stops the test's own screen now; its connection must be gone already.
    void StopOwnScreen();
    void Start(const ProgramUnderTest &which, ProgramOptions options = {});
    std::optional<ProgramEnd> End();

    // The cross of point 0 or 1 as the running program must draw it.
    ExpectedCross CrossOf(int point) const;
    double CrossX(int point) const;
    double CrossY(int point) const;
    // Waits until the screen shows exactly the calibration screen for `point`.
    bool ShowsCross(int point, const std::string &text = DefaultMessage,
                    const std::string &font = DefaultFont);
    // Waits for each cross and touches near it: FirstTouch, then SecondTouch.
    // False if a cross did not show.
    bool TouchBothCrosses();
    // The calibration window, once it is on the screen.
    Window ProgramWindow();

    static std::string SandboxDir();
    static std::string ZelcalpuDataPath();
    std::string DataPath() const;
    static bool Exists(const std::string &path);
    // Names in the sandbox directory other than `except`.
    static std::vector<std::string> OtherEntries(const std::string &except);

    Display *dpy = nullptr;
    const VirtualScreen *server = nullptr;
    int W = 0;
    int H = 0;
    const ProgramUnderTest *program = nullptr;
    RunningProgram run;

  private:
    void Connect(int width, int height);
    VirtualScreen own;
};
