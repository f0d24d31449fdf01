/*
 * Carries a test from an empty sandbox directory, through a virtual screen and a started program,
 * to that program's end, and works out what the screen must show meanwhile. UseScreen or
 * UseOwnScreen sets `server`, `dpy`, W and H through Connect, and Start sets `program` and `run`.
 * The cross methods combine both, so they need a chosen screen and a Start first. TearDown ends
 * the program before it closes the connection and stops the test's own screen.
 */
#include "CalibrationFixture.h"

#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"

#include <cmath>
#include <cstdlib>
#include <sys/stat.h>

void CalibrationFixture::SetUp() {
    std::string command = "rm -rf '" + SandboxDir() + "' && mkdir -p '" + SandboxDir() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    chmod(SandboxDir().c_str(), 0755);
}

void CalibrationFixture::TearDown() {
    KillProgram(run);
    // The connection is closed while its server still runs, because Xlib by default ends the whole
    // process when a connection breaks. A test that kills its server therefore sets `dpy` to null
    // first.
    if (dpy)
        XCloseDisplay(dpy);
    dpy = nullptr;
    StopVirtualScreen(own);
    // A test may have made the directory read-only; unless run as root, the next SetUp could not
    // empty it then.
    chmod(SandboxDir().c_str(), 0755);
}

void CalibrationFixture::UseScreen(int width, int height) {
    server = &SharedVirtualScreen(width, height);
    Connect(width, height);
}

void CalibrationFixture::UseOwnScreen(int width, int height, const std::string &secondScreen) {
    own = StartVirtualScreen(width, height, secondScreen);
    server = &own;
    Connect(width, height);
}

void CalibrationFixture::StopOwnScreen() {
    StopVirtualScreen(own);
}

void CalibrationFixture::Connect(int width, int height) {
    dpy = XOpenDisplay(server->display.c_str());
    ASSERT_NE(dpy, nullptr) << "cannot connect to " << server->display;
    W = width;
    H = height;
    ASSERT_EQ(DisplayWidth(dpy, 0), W);
    ASSERT_EQ(DisplayHeight(dpy, 0), H);
}

void CalibrationFixture::Start(const ProgramUnderTest &which, ProgramOptions options) {
    program = &which;
    // With no screen chosen an empty display stays empty, which lets a test start a program
    // without one.
    if (options.display.empty() && server)
        options.display = server->display;
    run = StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/" + which.name, options);
}

std::optional<ProgramEnd> CalibrationFixture::End() {
    return WaitForEnd(run);
}

double CalibrationFixture::CrossX(int point) const {
    // Panel units scaled to pixels: point 1 of zelcalpu on a 1024-wide screen is 1024 * 973 /
    // 1023, about 973.95.
    return W * program->crossAt[point] / program->panelMax;
}

double CalibrationFixture::CrossY(int point) const {
    return H * program->crossAt[point] / program->panelMax;
}

ExpectedCross CalibrationFixture::CrossOf(int point) const {
    // On 1024 by 768, point 0 of zelcalpu lies at about (50.05, 37.54), which gives {40, 60, 37,
    // 50, 27, 47}.
    double px = CrossX(point), py = CrossY(point);
    auto t = [](double value) { return static_cast<int>(std::trunc(value)); };
    return {t(px - 10), t(px + 10), t(py), t(px), t(py - 10), t(py + 10)};
}

bool CalibrationFixture::ShowsCross(int point, const std::string &text, const std::string &font) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char &c : name)
        if (c == '/')
            c = '_';
    return WaitForScreen(dpy, ExpectedScreen(dpy, text, font, CrossOf(point)),
                         name + "-point" + std::to_string(point));
}

bool CalibrationFixture::TouchBothCrosses() {
    if (!ShowsCross(0))
        return false;
    Touch(dpy, FirstTouch.x, FirstTouch.y);
    if (!ShowsCross(1))
        return false;
    Touch(dpy, SecondTouch.x, SecondTouch.y);
    return true;
}

Window CalibrationFixture::ProgramWindow() {
    Window found = None;
    WaitFor([&] { return (found = FindCalibrationWindow(dpy)) != None; });
    return found;
}

std::string CalibrationFixture::SandboxDir() {
    return ZELCAL_SANDBOX_ETC;
}

std::string CalibrationFixture::ZelcalpuDataPath() {
    return SandboxDir() + "/" + ZelcalpuDataFile;
}

std::string CalibrationFixture::DataPath() const {
    return SandboxDir() + "/" + program->dataFile;
}

bool CalibrationFixture::Exists(const std::string &path) {
    struct stat info;
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> CalibrationFixture::OtherEntries(const std::string &except) {
    std::vector<std::string> names;
    for (const std::string &name : DirectoryEntries(SandboxDir()))
        if (name != except)
            names.push_back(name);
    return names;
}
