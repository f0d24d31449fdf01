/*
 * Runs the calibration programs against a real X server with panel devices and checks what they
 * print, write and set. A test picks a server through one of the Use methods, which set the server
 * pointer and size and then open the connection that the device and property helpers need.
 * One-shot runs go through Apply or RunApply, which wait for the end, while StartWatcher leaves a
 * program running for the waiting helpers to observe. SetUp empties the sandbox folders before
 * each test, and TearDown ends the programs before the server they talk to. A shared server
 * outlives single tests and goes when the suite ends or a test needs a different one.
 */
#include "RealPanelFixture.h"

#include "harness/CheckCrosses.h"

#include "harness/FileContents.h"
#include "harness/ScreenImage.h"
#include "harness/VirtualScreen.h"
#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"
#include "profile/PanelProfile.h"
#include "state/CalibrationRecord.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace {

// Width, height and panels are kept next to the server because UseServer compares them with the
// next request to decide whether this server can be used again.
struct SharedServer {
    int width, height;
    std::vector<PanelModel> panels;
    RealXServer server;
};
std::unique_ptr<SharedServer> shared;

// Order counts: the same two panels listed the other way round compare as different, which makes
// UseServer start a new server.
bool SamePanels(const std::vector<PanelModel> &a, const std::vector<PanelModel> &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].maxX != b[i].maxX || a[i].maxY != b[i].maxY ||
            a[i].extraOptions != b[i].extraOptions)
            return false;
    return true;
}

} // namespace

// Returns only lines closed by a newline, so output read while a program is still writing never
// yields half a line: "one\ntw" gives just "one".
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Maps a position on a screen of the given size to the panel's own range, rounding halves away
// from zero. Position 50 of 100 over 0 to 4095 is 2047.5 and gives 2048. A high below low works
// too and yields a mirrored axis.
int RawAt(double position, double low, double high, int size) {
    return static_cast<int>(std::lround(low + position * (high - low) / size));
}

void RealPanelFixture::SetUp() {
    std::string why;
    ASSERT_TRUE(RealXServerAvailable(why)) << "no real X server here: " << why;
    // Every test starts on a machine where nothing was calibrated, applied
    // or confirmed yet; the rules a reboot forgets have no folder, as on a
    // stock Debian, where nothing makes /run/udev/rules.d.
    for (const std::string &dir :
         {SandboxDir(), SandboxPath("state"), SandboxPath("xorg.conf.d")}) {
        std::string command = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    // Removed but not made again, unlike the folders above, so a test that needs it must create
    // it.
    ASSERT_EQ(std::system(("rm -rf '" + SandboxPath("run-rules.d") + "'").c_str()), 0);
}

void RealPanelFixture::TearDown() {
    // The programs, the connection and the test's own server end before the virtual screen is
    // taken away. The shared server is left running for the next test.
    StopServer();
    if (ownXvfb)
        StopVirtualScreen(*ownXvfb);
    ownXvfb.reset();
}

// The connection closes before the server stops, because Xlib by default exits the whole process
// on a connection whose server has gone. Clearing dpy keeps a later call from closing it twice.
void RealPanelFixture::StopServer() {
    KillProgram(run);
    KillProgram(watcher);
    if (dpy)
        XCloseDisplay(dpy);
    dpy = nullptr;
    StopRealXServer(own);
}

// The fixture keeps ownership; the returned pointer is valid until TearDown or the next call of
// this method.
const VirtualScreen *RealPanelFixture::UseOwnXvfb(int width, int height) {
    ownXvfb.reset(new VirtualScreen(StartVirtualScreen(width, height)));
    return ownXvfb.get();
}

// GoogleTest calls this after the last test of the suite, and UseServer calls it to replace the
// shared server. The reset leaves a null pointer, so a second call does nothing.
void RealPanelFixture::TearDownTestSuite() {
    if (shared)
        StopRealXServer(shared->server);
    shared.reset();
}

void RealPanelFixture::UseServer(int width, int height, const std::vector<PanelModel> &panels) {
    if (!shared || shared->width != width || shared->height != height ||
        !SamePanels(shared->panels, panels)) {
        // The old server is stopped before the new one starts. Any server pointer into the old
        // SharedServer dangles from here until it is set again below.
        TearDownTestSuite();
        shared.reset(
            new SharedServer{width, height, panels, StartRealXServer(width, height, panels)});
    }
    server = &shared->server;
    W = width;
    H = height;
    Connect();
}

void RealPanelFixture::UseOwnServer(int width, int height, const std::vector<PanelModel> &panels,
                                    int virtualSize) {
    // This server belongs to the one test, and StopServer ends it. Use this where a test would
    // leave a shared server in a state that later tests must not see.
    own = StartRealXServer(width, height, panels, virtualSize);
    server = &own;
    W = width;
    H = height;
    Connect();
}

// Takes over a server that is already running, so StopServer will stop it. An earlier connection
// and own server are closed first, in the same order as in StopServer.
void RealPanelFixture::UseStartedServer(RealXServer started, int width, int height) {
    if (dpy)
        XCloseDisplay(dpy);
    dpy = nullptr;
    StopRealXServer(own);
    own = started;
    server = &own;
    W = width;
    H = height;
    Connect();
}

// A failed ASSERT leaves only this method, not the test that called it. The size checks catch a
// server that came up with another mode than the tests compute their positions for.
void RealPanelFixture::Connect() {
    dpy = XOpenDisplay(server->display.c_str());
    ASSERT_NE(dpy, nullptr) << "cannot connect to " << server->display;
    ASSERT_EQ(DisplayWidth(dpy, 0), W);
    ASSERT_EQ(DisplayHeight(dpy, 0), H);
    WatchPanelPresses(dpy);
}

ApplyRun RunApply(const ProgramOptions &options) {
    RunningProgram apply =
        ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-apply", options);
    ApplyRun run;
    // The output is read after the wait, so that it holds everything the program wrote before its
    // end.
    run.end = WaitForEnd(apply);
    run.out = StandardOutput(apply);
    run.err = StandardError(apply);
    return run;
}

std::vector<std::string> Preloading(const char *library) {
    // The sanitizer runtime would rather come first; here it need not.
    return {std::string("LD_PRELOAD=") + library, "ASAN_OPTIONS=verify_asan_link_order=0"};
}

ApplyRun RealPanelFixture::ApplyPreloaded(const char *library,
                                          const std::vector<std::string> &arguments) {
    ProgramOptions options;
    options.display = server->display;
    options.arguments = arguments;
    options.environment = Preloading(library);
    return RunApply(options);
}

// Runs zelcal-apply to its end and plays the user if a check appears. Passing out also turns off
// the test for the "kept the new calibration" message, since the caller then judges the output
// itself.
ProgramEnd RealPanelFixture::Apply(const std::vector<std::string> &arguments, std::string *err,
                                   std::string *out) {
    ProgramOptions options;
    options.display = server ? server->display : "";
    options.arguments = arguments;
    // Taken before the program starts, so that only a window that is not in this list counts as
    // its check.
    const std::vector<Window> before = dpy ? OverrideRedirectWindows(dpy) : std::vector<Window>{};
    RunningProgram apply =
        ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-apply", options);
    // A new calibration shows the check, which the finger confirms, where
    // the test gave one; else the run ends without.
    bool checked = false;
    std::optional<ProgramEnd> end;
    ProgramEnd ended;
    // The first sight of the end is stored, and later calls answer from it without asking
    // StillRunning again.
    const auto running = [&] {
        if (end || StillRunning(apply, &ended))
            return !end;
        end = ended;
        return false;
    };
    Window check = None;
    // The wait stops on either event, a check window or the program's end, so running() is asked
    // once more to tell them apart. A run that shows no check just falls through to the code
    // below.
    if (dpy && WaitFor([&] {
            return !running() || (check = NewOverrideRedirectWindow(dpy, before)) != None;
        }) &&
        running()) {
        checked = true;
        if (finger) {
            // Where the user sees each cross.
            EXPECT_GT(TouchCheckCrosses(dpy, check, [&](int, double x, double y) { finger(x, y); }),
                      0)
                << "the check shows no cross";
        } else {
            // Records the failure without leaving, so the program is still waited for and its
            // output still handed back.
            ADD_FAILURE() << "zelcal-apply shows a check, and the test has no finger for it";
        }
    }
    // Still empty when a check was shown or the wait ran out. If the program does not end here
    // either, the caller gets a default ProgramEnd.
    if (!end)
        end = WaitForEnd(apply);
    if (err)
        *err = StandardError(apply);
    if (out)
        *out = StandardOutput(apply);
    if (checked && end && end->status == 0 && out == nullptr) {
        EXPECT_NE(StandardOutput(apply).find("kept the new calibration"), std::string::npos)
            << StandardOutput(apply);
    }
    return end.value_or(ProgramEnd{});
}

void RealPanelFixture::StartProgram(const std::string &name) {
    ProgramOptions options;
    options.display = server->display;
    run = ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/" + name, options);
}

// The coordinates are in the panel's raw units, as RawAt computes them, not in screen pixels.
std::optional<Landing> RealPanelFixture::TouchRaw(int x, int y, int panel) {
    return TouchPanelAt(dpy, server->panels[panel], x, y);
}

// The options come by value: display and arguments are overwritten, while anything else the caller
// set, such as the environment, is kept. The handle in watcher is what Stop, SaidLines and the
// waiting helpers use.
void RealPanelFixture::StartWatcher(const std::vector<std::string> &arguments,
                                    ProgramOptions options) {
    options.display = server->display;
    options.arguments = arguments;
    watcher = ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-apply", options);
}

// Gets the matrix a run with these arguments would write, by reading it out of the printed
// configuration. The result is empty when the option is missing.
std::vector<float> RealPanelFixture::PrintedMatrix(const std::vector<std::string> &arguments) {
    std::vector<std::string> printing = arguments;
    printing.insert(printing.begin(), "--print-config");
    std::string err, config;
    ProgramEnd end = Apply(printing, &err, &config);
    EXPECT_EQ(end.status, 0) << err;
    const std::string option = "\tOption \"TransformationMatrix\" \"";
    std::size_t at = config.find(option);
    std::vector<float> values;
    if (at == std::string::npos)
        return values;
    std::istringstream numbers(config.substr(at + option.size()));
    float value;
    // Reading ends after nine values or at the first text that is no number, such as the closing
    // quote, so a short matrix gives a shorter vector.
    while (values.size() < 9 && numbers >> value)
        values.push_back(value);
    return values;
}

// The name must match exactly. Where several devices share it, the last one listed wins; with none
// the result is -1.
int RealPanelFixture::DeviceId(const std::string &deviceName) {
    int count = 0;
    XIDeviceInfo *info = XIQueryDevice(dpy, XIAllDevices, &count);
    int id = -1;
    for (int i = 0; i < count; ++i)
        if (deviceName == info[i].name)
            id = info[i].deviceid;
    XIFreeDeviceInfo(info);
    return id;
}

void RealPanelFixture::DisableDevice(int id) {
    unsigned char enabled = 0;
    XIChangeProperty(dpy, id, XInternAtom(dpy, "Device Enabled", False), XA_INTEGER, 8,
                     PropModeReplace, &enabled, 1);
    // XSync waits until the server has handled the request, so the device's new state is in effect
    // when the method returns.
    XSync(dpy, False);
}

// A detached device no longer moves the core pointer, yet it stays in the device list, so
// AttachDevice can bring it back by the same id.
void RealPanelFixture::FloatDevice(int id) {
    XIDetachSlaveInfo detach{XIDetachSlave, id};
    XIChangeHierarchy(dpy, reinterpret_cast<XIAnyHierarchyChangeInfo *>(&detach), 1);
    XSync(dpy, False);
}

void RealPanelFixture::AttachDevice(int id) {
    XIAttachSlaveInfo attach{XIAttachSlave, id, 2}; // 2: the core pointer
    XIChangeHierarchy(dpy, reinterpret_cast<XIAnyHierarchyChangeInfo *>(&attach), 1);
    XSync(dpy, False);
}

std::vector<float> RealPanelFixture::MatrixOf(const std::string &deviceName) {
    int id = DeviceId(deviceName);
    std::vector<float> values;
    if (id < 0)
        return values;
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char *data = nullptr;
    XIGetProperty(dpy, id, XInternAtom(dpy, "Coordinate Transformation Matrix", False), 0, 9, False,
                  AnyPropertyType, &type, &format, &items, &after, &data);
    if (data && format == 32) {
        values.resize(items);
        // XInput 2 delivers 32-bit items packed in four bytes each, unlike XGetWindowProperty with
        // its longs, so they can be copied straight into floats. A missing device or property
        // gives an empty vector.
        std::memcpy(values.data(), data, items * sizeof(float));
    }
    if (data)
        XFree(data);
    return values;
}

// Builds the root window property's name from the program's: "demo" becomes "_DEMO_MONITOR".
// Characters without an upper case, such as a hyphen, stay as they are. An absent property gives
// an empty string.
std::string RealPanelFixture::RecordedMonitor(const std::string &program) {
    std::string name = "_";
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char c : program)
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    name += "_MONITOR";
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char *data = nullptr;
    std::string recorded;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, name.c_str(), False), 0,
                           1024, False, XA_STRING, &type, &format, &items, &after,
                           &data) == Success &&
        data && format == 8)
        recorded.assign(reinterpret_cast<char *>(data), items);
    if (data)
        XFree(data);
    return recorded;
}

bool RealPanelFixture::WaitsOnTheServer(const RunningProgram &program) {
    return WaitFor([&] {
        // The kernel's line holds the call number and then its arguments in hex. A count of one
        // descriptor means a wait for the X connection alone, as during a reply, and not the idle
        // wait on several. For a process that is not blocked the fields do not match, and the read
        // is repeated.
        std::istringstream words(
            ReadWholeFile("/proc/" + std::to_string(program.pid) + "/syscall"));
        std::string number, fds, count;
        words >> number >> fds >> count;
        return count == "0x1" && (number == "7" || number == "271");
    });
}

bool RealPanelFixture::KeptUp(const std::vector<std::string> &arguments, const std::string &panel) {
    std::vector<float> expected;
    bool kept = WaitFor([&] {
        // The expected matrix is worked out anew on each try, so a change that reaches the
        // one-shot run and the watcher at different moments still settles. Both sides must match
        // exactly.
        expected = PrintedMatrix(arguments);
        return MatrixOf(panel) == expected;
    });
    EXPECT_TRUE(kept) << "the matrix in effect is not the one a one-shot run would set";
    return kept;
}

// Waits for at least count complete lines, but returns what is there when the time runs out, so
// the caller must check the size before indexing.
std::vector<std::string> RealPanelFixture::SaidLines(std::size_t count, bool error) {
    std::vector<std::string> lines;
    WaitFor([&] {
        lines = Lines(error ? StandardError(watcher) : StandardOutput(watcher));
        return lines.size() >= count;
    });
    return lines;
}

// Needs at least nine values, since nine are always sent whatever the vector's size. The
// const_cast is there because the Xlib call takes a non-const pointer.
void RealPanelFixture::SetMatrix(const std::string &panel, const std::vector<float> &values) {
    XIChangeProperty(dpy, DeviceId(panel),
                     XInternAtom(dpy, "Coordinate Transformation Matrix", False),
                     XInternAtom(dpy, "FLOAT", False), 32, PropModeReplace,
                     reinterpret_cast<unsigned char *>(const_cast<float *>(values.data())), 9);
    XSync(dpy, False);
}

// Reads the watcher's current system call until the given test accepts it. The last text read
// stays in call, so a failed expectation can show what the watcher was doing instead.
bool RealPanelFixture::WaitsIn(
    std::string &call, const std::function<bool(const std::string &number, const std::string &count,
                                                const std::string &timeout)> &is) {
    return WaitFor([&] {
        call = ReadWholeFile("/proc/" + std::to_string(watcher.pid) + "/syscall");
        std::istringstream words(call);
        std::string number, fds, count, timeout;
        words >> number >> fds >> count >> timeout;
        return is(number, count, timeout);
    });
}

bool RealPanelFixture::WaitsInPoll(std::string &call) {
    return WaitsIn(call, [](const std::string &number, const std::string &count,
                            const std::string &timeout) {
        // The X connection, the data file's watch, the confirmed
        // calibration's, and the check's of each kind of calibration.
        std::ostringstream watched;
        // Written in hex like the kernel's text: seven kinds would give 3 + 7 = 10, so "0xa". A
        // further watched descriptor in the program needs this sum changed too.
        watched << "0x" << std::hex << 3 + std::size(CalibrationKinds);
        // Both alternatives stand for a wait without a time limit. The first call shows it as
        // minus one, seen with 32 or 64 bits set, the second as a zero argument.
        return count == watched.str() &&
               ((number == "7" && (timeout == "0xffffffff" || timeout == "0xffffffffffffffff")) ||
                (number == "271" && timeout == "0x0"));
    });
}

// Proves that the watcher noticed a change and finished with it. While held has the server
// grabbed, the watcher's next request gets no answer, so it is caught waiting; once released, it
// must return to its idle wait.
void RealPanelFixture::HeardOf(Display *held, const std::function<void()> &change) {
    XGrabServer(held);
    // Makes sure the grab is in force before the change, or the watcher could react and be done
    // unseen. The change itself must not wait for the server through another connection, which
    // would block until the release.
    XSync(held, False);
    change();
    EXPECT_TRUE(WaitsOnTheServer(watcher));
    XUngrabServer(held);
    XSync(held, False);
    std::string call;
    EXPECT_TRUE(WaitsInPoll(call)) << call;
}

// A watcher that does not end in time yields a default ProgramEnd rather than an error.
ProgramEnd RealPanelFixture::Stop(int signal) {
    kill(watcher.pid, signal);
    return WaitForEnd(watcher).value_or(ProgramEnd{});
}

std::string RealPanelFixture::SandboxDir() {
    return ZELCAL_SANDBOX_ETC;
}

// Names a sibling of the sandbox's configuration folder: with "/tmp/box/etc", the name "state"
// gives "/tmp/box/state".
std::string RealPanelFixture::SandboxPath(const std::string &name) {
    const std::string etc = ZELCAL_SANDBOX_ETC;
    return etc.substr(0, etc.rfind('/')) + "/" + name;
}

std::string RealPanelFixture::DataPath(const std::string &program) {
    const PanelProfile *kind = CalibrationNamed(program.c_str());
    // A program name that matches no calibration kind falls back to the data file of
    // PROFILE_10BIT.
    return SandboxDir() + "/" + (kind ? kind->dataFileName : PROFILE_10BIT.dataFileName);
}

namespace {

void RecordConfirmed(const std::string &path, const FileBytes &data) {
    char *record = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&record, &size);
    WriteConfirmedRecord(out, data);
    // Closing flushes the stream and sets record and size for good, so they may be read only after
    // it. The buffer then belongs to this function, which frees it.
    std::fclose(out);
    // Whole at once, as the product writes it: a watcher may read it the
    // moment it is there.
    EXPECT_TRUE(ReplaceWholeFile(path, std::string(record, size))) << path;
    std::free(record);
}

} // namespace

void RealPanelFixture::WriteConfirmedDataFile(const std::string &program, const std::string &text) {
    FileBytes data;
    data.present = true;
    data.size = text.size();
    std::memcpy(data.bytes, text.data(), text.size());
    // The record goes first, so a watcher woken by the new data file already finds the
    // confirmation that matches it. The text must fit into data.bytes.
    RecordConfirmed(SandboxPath("state") + "/" + program + ".confirmed", data);
    ASSERT_TRUE(ReplaceWholeFile(DataPath(program), text)) << DataPath(program);
}

// Confirms whatever the data file holds now and leaves the file untouched. With no data file a
// record is still written, from a FileBytes left at its defaults.
void RealPanelFixture::ConfirmDataFile(const std::string &program) {
    FileBytes data;
    std::ifstream in(DataPath(program), std::ios::binary);
    if (in) {
        const std::string text = ReadWholeFile(DataPath(program));
        data.present = true;
        data.size = text.size();
        std::memcpy(data.bytes, text.data(), text.size());
    }
    RecordConfirmed(SandboxPath("state") + "/" + program + ".confirmed", data);
}
