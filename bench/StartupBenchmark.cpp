// Measures, on a virtual screen, how fast the calibration program shows its
// first frame next to the floor (a minimal Xlib client), alternating runs;
// then the time from a touch to the second cross, resident memory, CPU used
// while waiting, and memory after a flood of stray touches. Where a real X
// server can run (root, and its dummy drivers), the first frame once more on
// a screen of one monitor and of two.

#include "Figures.h"
#include "harness/FakeInput.h"
#include "harness/ProgramRun.h"
#include "harness/RealXServer.h"
#include "harness/VirtualScreen.h"
#include "harness/WindowPoking.h"

#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int W = 1024;
constexpr int H = 768;

struct Probe {
    int x, y;
    unsigned long rgb;
};

struct Contender {
    std::string name;
    std::string path;
    std::vector<std::string> arguments;
    std::string settings;          // a settings file for the run, when not empty
    std::vector<Probe> firstFrame; // all of these show once the first frame is complete
    std::vector<double> startMs;
    std::vector<long> rssKb;
    std::vector<double> idleCpuMs;
};

unsigned long PixelAt(Display *dpy, int x, int y) {
    XImage *image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
    unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
}

bool Shows(Display *dpy, const std::vector<Probe> &probes) {
    for (const Probe &p : probes)
        if (PixelAt(dpy, p.x, p.y) != p.rgb)
            return false;
    return true;
}

// Polls without sleeping long: the figures are a few milliseconds.
bool WaitUntilShown(Display *dpy, const std::vector<Probe> &probes) {
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        if (Shows(dpy, probes))
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

// Returns once the program has handled every event sent to it so far: an
// exposure queued behind them must clear a mark drawn on its window.
bool CatchUp(Display *dpy) {
    Window w = FindCalibrationWindow(dpy);
    if (w == None)
        return false;
    SpoilAndExpose(dpy, w);
    return WaitUntilShown(dpy, {{530, 130, 0xffffff}});
}

// zelcal-apply for the benchmark's program: its mapping in effect, as the
// program checks before the first cross.
bool ApplyMapping(const RealXServer &xorg, const std::vector<std::string> &arguments) {
    ProgramOptions options;
    options.display = xorg.display;
    options.arguments = arguments;
    RunningProgram apply = StartProgram(ZELCAL_BENCH_APPLY, options);
    auto end = WaitForEnd(apply);
    return end && end->exited && end->status == 0;
}

// The first frame on a real X server with a touch panel, its mapping in
// effect, on one monitor and then on two, next to the floor with the
// default font there, and to another build's program where one is given:
// what asking the server about the monitors and the panel costs at
// start-up.
int MonitorRounds(int rounds, const char *other) {
    std::string why;
    if (!RealXServerAvailable(why)) {
        std::printf("\nno real X server here (%s): one and two monitors left out\n", why.c_str());
        return 0;
    }
    RealXServer xorg = StartRealXServer(W, H, {{"Zelcal bench panel", 1023, 1023, ""}}, 2048);
    Display *dpy = XOpenDisplay(xorg.display.c_str());
    if (!dpy)
        return 1;
    ProgramOptions options;
    options.display = xorg.display;
    const unsigned long red = 0xff0000, white = 0xffffff, black = 0;
    // The first cross on the touch monitor: DUMMY0's own on one monitor, on
    // two the primary 800x600 one beside it.
    const std::vector<Probe> oneMonitor = {{50, 37, red}};
    const std::vector<Probe> twoMonitors = {{W + 39, 29, red}};
    const std::vector<Probe> lineDrawn = {{W / 2, H / 2, black}, {W / 2, H / 2 - 9, white}};
    std::vector<double> medians;
    for (int monitors = 1; monitors <= 2; ++monitors) {
        if (monitors == 2 && !(AddMonitor(xorg, "DUMMY1", 800, 600, "--right-of DUMMY0") &&
                               MakePrimary(xorg, "DUMMY1")))
            return 1;
        if (!ApplyMapping(xorg, monitors == 1
                                    ? std::vector<std::string>{"zelcalpu"}
                                    : std::vector<std::string>{"-o", "DUMMY1", "zelcalpu"}))
            return 1;
        const std::vector<Probe> &cross = monitors == 1 ? oneMonitor : twoMonitors;
        struct Timed {
            const char *path;
            const std::vector<Probe> *shown;
            std::vector<double> ms;
        };
        std::vector<Timed> timed = {{ZELCAL_BENCH_PROGRAM, &cross, {}},
                                    {ZELCAL_BENCH_FLOOR_FONT, &lineDrawn, {}}};
        if (other)
            timed.push_back({other, &cross, {}});
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t k = 0; k < timed.size(); ++k) {
                Timed &t = timed[(k + round) % timed.size()];
                Clock::time_point start = Clock::now();
                RunningProgram run = StartProgram(t.path, options);
                if (!WaitUntilShown(dpy, *t.shown)) {
                    std::fprintf(stderr, "%s: no first frame\n", t.path);
                    return 1;
                }
                t.ms.push_back(Ms(Clock::now() - start));
                KillProgram(run);
                WaitUntilShown(dpy, {{W / 2, H / 2 - 9, black}});
            }
        }
        std::printf(
            "\nreal X server, %d monitor%s: zelcalpu %.2f ms, floor + default font %.2f ms, "
            "ratio %.3f\n",
            monitors, monitors == 1 ? "" : "s", Median(timed[0].ms), Median(timed[1].ms),
            Median(timed[0].ms) / Median(timed[1].ms));
        if (other)
            std::printf("  the other build: %.2f ms, ratio %.3f\n", Median(timed[2].ms),
                        Median(timed[2].ms) / Median(timed[1].ms));
        medians.push_back(Median(timed[0].ms));
    }
    std::printf("first frame, zelcalpu on two monitors / on one: %.3f\n", medians[1] / medians[0]);
    XCloseDisplay(dpy);
    StopRealXServer(xorg);
    return 0;
}

} // namespace

// Arguments: the number of alternating rounds (default 30), and another
// build's zelcalpu to time beside this one's (its benchmark copy, say
// OTHER/build/bench/bin/zelcalpu), where given.
int main(int argc, char **argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
    const char *other = argc > 2 ? argv[2] : nullptr;
    VirtualScreen server = StartVirtualScreen(W, H);
    Display *dpy = XOpenDisplay(server.display.c_str());
    if (!dpy)
        return 1;

    const unsigned long red = 0xff0000, white = 0xffffff, black = 0;
    // The cross of the first point is drawn after the text, so its centre
    // turning red means the whole first frame has been drawn.
    const std::vector<Probe> crossDrawn = {{50, 37, red}};
    const std::vector<Probe> lineDrawn = {{W / 2, H / 2, black}, {W / 2, H / 2 - 9, white}};
    enum { Zelcal, ZelcalFixed, Floor, FloorFont, ZelcalLazy };
    std::vector<Contender> contenders = {
        {"zelcalpu", ZELCAL_BENCH_PROGRAM, {}, "", crossDrawn, {}, {}, {}},
        {"zelcalpu, font fixed",
         ZELCAL_BENCH_PROGRAM,
         {},
         "Please touch the cross !\nfixed\n",
         crossDrawn,
         {},
         {},
         {}},
        {"floor (minimal Xlib client)", ZELCAL_BENCH_FLOOR, {}, "", lineDrawn, {}, {}, {}},
        {"floor + default font", ZELCAL_BENCH_FLOOR_FONT, {}, "", lineDrawn, {}, {}, {}},
        {"zelcalpu, lazy binding", ZELCAL_BENCH_PROGRAM_LAZY, {}, "", crossDrawn, {}, {}, {}},
    };
    if (other)
        contenders.push_back({"zelcalpu, the other build", other, {}, "", crossDrawn, {}, {}, {}});
    const std::string settingsPath = std::string(ZELCAL_BENCH_ETC) + "/ZelFont";
    unlink(settingsPath.c_str());

    ProgramOptions options;
    options.display = server.display;
    std::vector<double> touchToSecondCross;
    std::vector<long> floodRss; // before the first flood, then after each

    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < contenders.size(); ++k) {
            // Alternate the order so that no contender always goes first.
            Contender &c = contenders[(k + round) % contenders.size()];
            ProgramOptions run = options;
            run.arguments = c.arguments;
            if (!c.settings.empty())
                std::ofstream(settingsPath) << c.settings;
            Clock::time_point start = Clock::now();
            RunningProgram program = StartProgram(c.path, run);
            if (!WaitUntilShown(dpy, c.firstFrame)) {
                std::fprintf(stderr, "%s: no first frame\n", c.name.c_str());
                return 1;
            }
            c.startMs.push_back(Ms(Clock::now() - start));
            unlink(settingsPath.c_str());
            c.rssKb.push_back(StatusField(program.pid, "VmRSS:"));

            if (round < 3) {
                double before = CpuMs(program.pid);
                std::this_thread::sleep_for(std::chrono::seconds(1));
                c.idleCpuMs.push_back(CpuMs(program.pid) - before);
            }
            if (&c == &contenders[Zelcal]) {
                if (round == 0) {
                    floodRss.push_back(StatusField(program.pid, "VmRSS:"));
                    for (int flood = 0; flood < 3; ++flood) {
                        for (int i = 0; i < 20000; ++i)
                            Touch(dpy, 400 + i % 500, 300 + i % 400, 1 + i % 3);
                        if (!CatchUp(dpy))
                            return 1;
                        floodRss.push_back(StatusField(program.pid, "VmRSS:"));
                    }
                }
                Clock::time_point touched = Clock::now();
                Touch(dpy, 50, 37);
                if (!WaitUntilShown(dpy, {{973, 730, red}}))
                    return 1;
                touchToSecondCross.push_back(Ms(Clock::now() - touched));
            }
            KillProgram(program);
            // The next run starts on a bare screen.
            WaitUntilShown(dpy, {{50, 37, black}, {W / 2, H / 2 - 9, black}, {110, 96, black}});
        }
    }

    std::printf("%d alternating rounds on a %dx%d Xvfb screen, medians\n\n", rounds, W, H);
    std::printf("%-28s %13s %9s %14s\n", "program", "first frame", "RSS", "CPU idle 1 s");
    for (const Contender &c : contenders) {
        std::vector<double> rss(c.rssKb.begin(), c.rssKb.end());
        std::printf("%-28s %10.2f ms %6.0f kB %11.1f ms\n", c.name.c_str(), Median(c.startMs),
                    Median(rss), Median(c.idleCpuMs));
    }
    auto ratio = [&](int a, int b) {
        return Median(contenders[a].startMs) / Median(contenders[b].startMs);
    };
    std::printf("\nfirst frame, zelcalpu / floor: %.3f\n", ratio(Zelcal, Floor));
    std::printf("first frame, zelcalpu / (floor + default font): %.3f\n", ratio(Zelcal, FloorFont));
    std::printf("first frame, zelcalpu with font fixed / floor: %.3f\n", ratio(ZelcalFixed, Floor));
    std::printf("first frame, zelcalpu / zelcalpu with lazy binding: %.3f\n",
                ratio(Zelcal, ZelcalLazy));
    if (other)
        std::printf("first frame, the other build / (floor + default font): %.3f\n",
                    Median(contenders.back().startMs) / Median(contenders[FloorFont].startMs));
    std::printf("touch release to second cross (median): %.2f ms\n", Median(touchToSecondCross));
    std::printf("zelcalpu RSS before and after each of three floods of 20000 stray touches:");
    for (long kb : floodRss)
        std::printf(" %ld kB", kb);
    std::printf("\n");

    XCloseDisplay(dpy);
    StopVirtualScreen(server);
    return MonitorRounds(rounds, other);
}
