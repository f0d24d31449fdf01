#pragma once

// Before any X header: Xlib's None and Bool macros would break it.
#include <gtest/gtest.h>

#include "harness/PanelTouch.h"
#include "harness/ProgramRun.h"
#include "harness/RealXServer.h"
#include "harness/VirtualScreen.h"

#include <X11/Xlib.h>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The raw reading an axis of a panel gives at a screen position, for a panel
// whose raw readings at the two screen edges of that axis are `low` and
// `high`: readings are whole numbers.
int RawAt(double position, double low, double high, int size);

// The lines of a text, each without its line break.
std::vector<std::string> Lines(const std::string &text);

// zelcal-apply, the copy built for the tests, run to its end as `options`
// say, and what it printed.
struct ApplyRun {
    std::optional<ProgramEnd> end;
    std::string out;
    std::string err;
};
ApplyRun RunApply(const ProgramOptions &options);

// The environment that loads `library` into zelcal-apply first, to stand in
// for what no request can make a server do.
std::vector<std::string> Preloading(const char *library);

// Tests on a real X.Org server whose pointer is a real touch-panel driver
// reading panels the test holds. Runs the programs built for the tests,
// whose files live in a sandbox directory that every test starts empty.
class RealPanelFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A server of that size with these panels, shared by the tests of a suite
    // that ask for the same; started on first use.
    void UseServer(int width, int height, const std::vector<PanelModel> &panels);
    // A server of its own, stopped at the end of the test; its screen may
    // grow to `virtualSize` pixels square as monitors are added.
    void UseOwnServer(int width, int height, const std::vector<PanelModel> &panels,
                      int virtualSize = 0);
    // A server started otherwise (with kernel touchscreens, say), of the
    // test's own.
    void UseStartedServer(RealXServer started, int width, int height);
    static void TearDownTestSuite();
    // Stops the test's own server, and what runs on it, before the test ends:
    // another stack may take the panel then.
    void StopServer();

    // Runs zelcal-apply with these arguments to its end, `library` loaded
    // into it first (see Preloading).
    ApplyRun ApplyPreloaded(const char *library, const std::vector<std::string> &arguments);
    // Runs zelcal-apply with these arguments to its end; where it shows the
    // check of a new calibration, the finger touches its cross.
    ProgramEnd Apply(const std::vector<std::string> &arguments, std::string *err = nullptr,
                     std::string *out = nullptr);
    // Starts a calibration program on the server.
    void StartProgram(const std::string &name);
    // Starts zelcal-apply with these arguments (--watch among them), to stop
    // with the test; `options` may close its standard error, say.
    void StartWatcher(const std::vector<std::string> &arguments, ProgramOptions options = {});
    // The one option the configuration printed by zelcal-apply --print-config
    // with these arguments holds, as the server will read it.
    std::vector<float> PrintedMatrix(const std::vector<std::string> &arguments);

    // Where a touch at the raw reading (x, y) of panel `panel` lands.
    std::optional<Landing> TouchRaw(int x, int y, int panel = 0);
    // The device's transformation matrix as the server holds it.
    std::vector<float> MatrixOf(const std::string &deviceName);
    // The monitor zelcal-apply recorded for the calibration program `program`
    // on the root window; empty for none.
    std::string RecordedMonitor(const std::string &program);
    // The XInput id of the device of that name, or -1.
    int DeviceId(const std::string &deviceName);
    // As `xinput disable`, `xinput float`, and attached to the core pointer
    // again.
    void DisableDevice(int id);
    void FloatDevice(int id);
    void AttachDevice(int id);
    // Waits until `program` is held waiting for the X server: in Xlib's poll
    // on its connection alone.
    static bool WaitsOnTheServer(const RunningProgram &program);

    // The watcher's helpers.
    // Waits until the panel's matrix is what a one-shot run with these
    // arguments would set now.
    bool KeptUp(const std::vector<std::string> &arguments, const std::string &panel);
    // Waits until the watcher has said `count` lines on its standard output
    // (or error), and returns them all.
    std::vector<std::string> SaidLines(std::size_t count, bool error = false);
    // As `xinput set-prop` would, another program's change of the matrix.
    void SetMatrix(const std::string &panel, const std::vector<float> &values);
    // What the kernel says the watcher waits in: the call and its first
    // arguments, as "/proc/PID/syscall" gives them.
    bool WaitsIn(std::string &call,
                 const std::function<bool(const std::string &number, const std::string &count,
                                          const std::string &timeout)> &is);
    // Waits until the watcher waits for the next change: in poll, on the X
    // connection, the data file and the check's record, with no timeout, as
    // poll(fds, 3, -1) or ppoll(fds, 3, NULL, ...).
    bool WaitsInPoll(std::string &call);
    // A change, and all the watcher makes of it, whatever the timing: the
    // change is made while the X server is held, the watcher is seen waiting
    // for the server in what it does of it (Xlib's poll on the connection
    // alone), then the server is let go and the watcher seen waiting for the
    // next change.
    void HeardOf(Display *held, const std::function<void()> &change);
    // Ends the watcher as a session would, and returns how it ended.
    ProgramEnd Stop(int signal = SIGTERM);
    // An Xvfb server of its own, with no touch panel, stopped when the test
    // ends however it ends.
    const VirtualScreen *UseOwnXvfb(int width, int height);

    static std::string SandboxDir();

    // The sandbox's other folders, beside the data files' ("state",
    // "xorg.conf.d", "run-rules.d"), as the tests' copy of zelcal-apply has
    // them.
    static std::string SandboxPath(const std::string &name);
    static std::string DataPath(const std::string &program);
    // The data file of `program` holding `text`, as an earlier check kept
    // it: its record says it is the calibration confirmed.
    static void WriteConfirmedDataFile(const std::string &program, const std::string &text);
    // The data file of `program` as it is now (none where there is none),
    // recorded as confirmed, as a check that keeps it leaves it.
    static void ConfirmDataFile(const std::string &program);

    // How a finger touches screen pixel (x, y) for real, through the test's
    // panel: what confirms a new calibration where zelcal-apply shows its
    // check, on its cross.
    std::function<void(double x, double y)> finger;

    RealXServer *server = nullptr;
    Display *dpy = nullptr;
    int W = 0;
    int H = 0;
    RunningProgram run;
    RunningProgram watcher;

  private:
    void Connect();
    RealXServer own;
    std::unique_ptr<VirtualScreen> ownXvfb;
};
