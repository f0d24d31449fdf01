// Measures zelcal-apply --watch on a real X server with a real touch-panel
// driver: the time from a change of layout (the xrandr call returning) to
// the new matrix in effect, as the server tells of it; how many applications
// each change leads to; resident memory across many changes; CPU used while
// nothing changes.

#include "Figures.h"
#include "harness/ProgramRun.h"
#include "harness/RealXServer.h"
#include "harness/XIEventWait.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int PanelId(Display *dpy, const char *name) {
    int count = 0, id = -1;
    XIDeviceInfo *info = XIQueryDevice(dpy, XIAllDevices, &count);
    for (int i = 0; i < count; ++i)
        if (std::string(info[i].name) == name)
            id = info[i].deviceid;
    XIFreeDeviceInfo(info);
    return id;
}

// Waits for the server to tell of a change of the panel's matrix; false
// after 10 s.
bool MatrixChanged(Display *dpy, Atom matrix) {
    return WaitForXIEvent(
        dpy,
        [&](const XGenericEventCookie &cookie) {
            return cookie.evtype == XI_PropertyEvent &&
                   static_cast<const XIPropertyEvent *>(cookie.data)->property == matrix;
        },
        std::chrono::seconds(10));
}

} // namespace

int main(int argc, char **argv) {
    const int changes = argc > 1 ? std::atoi(argv[1]) : 20;
    const int soak = argc > 2 ? std::atoi(argv[2]) : 1000;
    std::string why;
    if (!RealXServerAvailable(why)) {
        std::printf("no real X server here (%s): the watcher is not measured\n", why.c_str());
        return 0;
    }
    const char *panelName = "Zelcal bench panel";
    RealXServer xorg = StartRealXServer(1024, 768, {{panelName, 1023, 1023, ""}}, 2400);
    Display *dpy = XOpenDisplay(xorg.display.c_str());
    const std::string mode = AddMode(xorg, "DUMMY1", 800, 600);
    if (!dpy || mode.empty() ||
        !Xrandr(xorg, "--output DUMMY1 --mode " + mode + " --right-of DUMMY0"))
        return 1;
    std::ofstream(std::string(ZELCAL_BENCH_ETC) + "/ZeltDataP") << "40 990 60 980 0";

    int major = 2, minor = 0;
    XIQueryVersion(dpy, &major, &minor);
    const int panel = PanelId(dpy, panelName);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_PropertyEvent);
    XIEventMask mask{panel, sizeof bits, bits};
    XISelectEvents(dpy, DefaultRootWindow(dpy), &mask, 1);
    const Atom matrix = XInternAtom(dpy, "Coordinate Transformation Matrix", False);
    XSync(dpy, False);

    ProgramOptions options;
    options.display = xorg.display;
    options.arguments = {"--watch", "--verbose", "--output", "DUMMY1", "zelcalpu"};
    RunningProgram watcher = StartProgram(ZELCAL_BENCH_APPLY, options);
    if (!MatrixChanged(dpy, matrix))
        return 1;

    // DUMMY1, the panel's monitor, moves below DUMMY0 and back: each move
    // moves the matrix.
    int moves = 0;
    auto change = [&] {
        return Xrandr(xorg, std::string("--output DUMMY1 ") +
                                (moves++ % 2 ? "--right-of DUMMY0" : "--below DUMMY0"));
    };
    std::vector<double> latencies;
    for (int i = 0; i < changes; ++i) {
        if (!change())
            return 1;
        Clock::time_point returned = Clock::now();
        if (!MatrixChanged(dpy, matrix)) {
            std::fprintf(stderr, "change %d: the matrix did not move\n", i);
            return 1;
        }
        latencies.push_back(Ms(Clock::now() - returned));
        StandardOutput(watcher);
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("zelcal-apply --watch on a real X server, %d layout changes (xrandr moving the "
                "panel's monitor)\n",
                changes);
    std::printf("from the xrandr call returning to the new matrix in effect: median %.2f ms, "
                "fastest %.2f ms, slowest %.2f ms\n",
                Median(latencies), latencies.front(), latencies.back());

    // Memory across many changes, each waited out.
    long before = StatusField(watcher.pid, "VmRSS:");
    for (int i = 0; i < soak; ++i) {
        // Its lines read as they come, or a full pipe would stop it.
        StandardOutput(watcher);
        if (!change() || !MatrixChanged(dpy, matrix)) {
            std::fprintf(stderr, "change %d of %d: the matrix did not move\n", i, soak);
            return 1;
        }
    }
    long after = StatusField(watcher.pid, "VmRSS:");
    std::printf("watcher RSS before and after %d more layout changes: %ld kB, %ld kB\n", soak,
                before, after);

    double cpu = CpuMs(watcher.pid);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::printf("watcher CPU while nothing changes for 2 s: %.1f ms\n", CpuMs(watcher.pid) - cpu);

    kill(watcher.pid, SIGTERM);
    auto end = WaitForEnd(watcher);
    std::size_t lines = 0;
    for (char c : watcher.out)
        lines += c == '\n';
    std::printf("applications said: %zu for %d changes and the start\n", lines, changes + soak);
    std::printf("watcher ended with status %d\n", end && end->exited ? end->status : -1);
    XCloseDisplay(dpy);
    StopRealXServer(xorg);
    return 0;
}
