#include "RealPanelFixture.h"

#include "harness/FileContents.h"
#include "harness/VirtualScreen.h"
#include "harness/WaitFor.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const PanelModel TenBitPanel{"Zelcal test panel", 1023, 1023, ""};

// Two names swapped at once, whatever each is: a file and a folder, say.
int Exchange(const std::string &a, const std::string &b) {
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
}
const std::vector<float> Identity{1, 0, 0, 0, 1, 0, 0, 0, 1};

class WatchRunTest : public RealPanelFixture {
  protected:
    // The data file changed by `change`, as a calibration program changes
    // it: the watcher says it keeps the one confirmed in effect; then the
    // new one confirmed, as a check that keeps it leaves it.
    void Unconfirmed(const std::function<void()> &change) {
        const std::size_t said = Lines(StandardError(watcher)).size();
        change();
        ASSERT_TRUE(WaitFor([&] {
            const std::vector<std::string> lines = Lines(StandardError(watcher));
            return lines.size() > said &&
                   lines.back().find("holds a calibration no touch has confirmed yet") !=
                       std::string::npos;
        })) << StandardError(watcher);
        ConfirmDataFile("zelcalpu");
    }
};

struct Step {
    const char *what;
    std::function<void()> change;
    const char *why; // what the watcher says of it
    // Whether the matrix a one-shot run would set moves; where it does not,
    // the change itself moved the matrix in effect, or nothing is set.
    bool moves = true;
    const char *did = "set"; // or "kept", where the matrix is so already
};

// One watcher through a whole sequence of changes: after each, the panel's
// matrix is what a fresh one-shot run would set, set once, and said so with
// the reason; another program's change of the matrix meanwhile is left
// alone.
TEST_F(WatchRunTest, OneWatcherKeepsThePanelMappedThroughEveryChange) {
    UseOwnServer(1024, 768, {TenBitPanel}, 2400);
    const std::string path = DataPath("zelcalpu");
    const std::string elsewhere = SandboxDir() + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    // The mode first, so that turning the monitor on is one xrandr call.
    const std::string mode = AddMode(*server, "DUMMY1", 800, 600);
    ASSERT_FALSE(mode.empty());
    StartWatcher({"--watch", "--verbose", "zelcalpu"});

    const Step steps[] = {
        {"the start", [] {}, "at start"},
        {"a monitor added beside the panel's",
         [&] {
             ASSERT_TRUE(Xrandr(*server, "--output DUMMY1 --mode " + mode + " --right-of DUMMY0"));
         },
         "the layout changed"},
        {"that monitor moved to the other side, moving the panel's",
         [&] { ASSERT_TRUE(Xrandr(*server, "--output DUMMY1 --left-of DUMMY0")); },
         "the layout changed"},
        {"that monitor switched off",
         [&] { ASSERT_TRUE(Xrandr(*server, "--output DUMMY1 --off")); }, "the layout changed"},
        {"the panel floated, its matrix reset by another program, attached again",
         [&] {
             const int id = DeviceId(TenBitPanel.name);
             FloatDevice(id);
             SetMatrix(TenBitPanel.name, Identity);
             AttachDevice(id);
         },
         "the panel came", false},
        // The data file changed as a calibration program changes it: heard
        // of, and the one confirmed kept in effect, until a check confirms
        // the new one.
        {"the data file replaced by a rename, then confirmed",
         [&] {
             Unconfirmed([&] {
                 WriteWholeFile(path + ".new", "50 980 50 990 0");
                 ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
             });
         },
         "the calibration confirmed changed"},
        {"the data file rewritten in place, then confirmed",
         [&] { Unconfirmed([&] { WriteWholeFile(path, "30 1000 70 970 0"); }); },
         "the calibration confirmed changed"},
        {"the data file rewritten as it was", [&] { WriteWholeFile(path, "30 1000 70 970 0"); },
         "the data file changed", false, "kept"},
        {"the data file removed, then confirmed",
         [&] { Unconfirmed([&] { ASSERT_EQ(unlink(path.c_str()), 0); }); },
         "the calibration confirmed changed"},
        {"the data file made a link to a file elsewhere, then confirmed",
         [&] {
             Unconfirmed([&] {
                 WriteWholeFile(elsewhere + "/ZeltDataP", "35 995 45 985 0");
                 ASSERT_EQ(symlink((elsewhere + "/ZeltDataP").c_str(), path.c_str()), 0);
             });
         },
         "the calibration confirmed changed"},
        {"the file the link leads to rewritten, then confirmed",
         [&] {
             Unconfirmed([&] { WriteWholeFile(elsewhere + "/ZeltDataP", "20 1010 30 1000 0"); });
         },
         "the calibration confirmed changed"},
    };
    // How fast the events of one change arrive is the machine's business: a
    // burst may come in two parts, the second leading to a second
    // application that finds the matrix so already ("kept"). So each step
    // is judged by what it was said for, not by how many lines.
    std::vector<float> before;
    std::size_t consumed = 0;
    int setSteps = 0;
    const char *previousWhy = "";
    for (std::size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        const Step &step = steps[i];
        SCOPED_TRACE(step.what);
        step.change();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(KeptUp({"zelcalpu"}, TenBitPanel.name));
        // Each step moves the matrix, or the equality above would prove
        // nothing.
        if (step.moves) {
            EXPECT_NE(MatrixOf(TenBitPanel.name), before);
        }
        before = MatrixOf(TenBitPanel.name);
        const std::string said =
            std::string("zelcal-apply: ") + step.why + ": " + step.did + " matrix ";
        std::vector<std::string> lines;
        ASSERT_TRUE(WaitFor([&] {
            lines = Lines(StandardOutput(watcher));
            for (std::size_t k = consumed; k < lines.size(); ++k)
                if (lines[k].rfind(said, 0) == 0)
                    return true;
            return false;
        })) << StandardOutput(watcher);
        // The late part of the step before, then this step's lines.
        const std::string now = std::string("zelcal-apply: ") + step.why + ": ";
        const std::string late = std::string("zelcal-apply: ") + previousWhy + ": kept matrix ";
        const std::string heardUnconfirmed = "zelcal-apply: the data file changed: kept matrix ";
        bool reached = false;
        for (std::size_t k = consumed; k < lines.size(); ++k) {
            reached = reached || lines[k].rfind(now, 0) == 0;
            // Where the data file changed before it was confirmed, the
            // watcher kept the confirmed one in effect meanwhile.
            const bool keptUnconfirmed = !reached && lines[k].rfind(heardUnconfirmed, 0) == 0;
            EXPECT_TRUE(lines[k].rfind(now, 0) == 0 || (!reached && lines[k].rfind(late, 0) == 0) ||
                        keptUnconfirmed)
                << lines[k];
            if (std::string(step.did) == "kept") {
                EXPECT_EQ(lines[k].find(": set matrix "), std::string::npos) << lines[k];
            }
        }
        setSteps += std::string(step.did) == "set";
        consumed = lines.size();
        previousWhy = step.why;
    }
    ProgramEnd end = Stop();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 0);
    int sets = 0;
    for (const std::string &line : Lines(StandardOutput(watcher)))
        sets += line.find(": set matrix ") != std::string::npos;
    EXPECT_GE(sets, setSteps) << StandardOutput(watcher);
    for (const std::string &line : Lines(StandardError(watcher)))
        EXPECT_EQ(line.rfind("zelcal-apply: " + path +
                                 " holds a calibration no touch has "
                                 "confirmed yet: the confirmed one stays in effect",
                             0),
                  0u)
            << line;
}

// The way to the data file as users lay it out, and a change of it the
// watcher must hear of.
struct WayCase {
    const char *what;
    // Makes the data file's place, in the sandbox folder `etc` and a folder
    // `other` beside it (whose name and place are the test's).
    std::function<void(const std::string &etc, const std::string &other)> lay;
    std::function<void(const std::string &etc, const std::string &other)> change;
};

void PrintTo(const WayCase &c, std::ostream *os) {
    *os << c.what;
}

class WatchedWayTest : public WatchRunTest, public ::testing::WithParamInterface<WayCase> {};

// Whatever the way to the data file, a change anywhere along it is heard:
// the watcher says the data file holds a calibration no touch confirmed,
// and keeps the confirmed one in effect; once a check confirms the new one,
// it is applied.
TEST_P(WatchedWayTest, AChangeAnywhereOnTheWayIsHeard) {
    const WayCase &c = GetParam();
    UseServer(1024, 768, {TenBitPanel});
    const std::string etc = SandboxDir();
    const std::string other = etc + "-other";
    ASSERT_EQ(std::system(("rm -rf '" + other + "' && mkdir '" + other + "'").c_str()), 0);
    c.lay(etc, other);
    if (HasFatalFailure())
        return;
    ConfirmDataFile("zelcalpu");
    StartWatcher({"--watch", "-v", "zelcalpu"});
    ASSERT_TRUE(KeptUp({"zelcalpu"}, TenBitPanel.name));
    ASSERT_EQ(SaidLines(1).size(), 1u);
    const std::vector<float> before = MatrixOf(TenBitPanel.name);
    Unconfirmed([&] { c.change(etc, other); });
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitFor([&] { return MatrixOf(TenBitPanel.name) != before; }))
        << StandardOutput(watcher);
    EXPECT_TRUE(KeptUp({"zelcalpu"}, TenBitPanel.name));
    EXPECT_EQ(Stop().status, 0);
    EXPECT_EQ(Lines(StandardError(watcher)).size(), 1u) << StandardError(watcher);
    ASSERT_EQ(std::system(("rm -rf '" + other + "'").c_str()), 0);
}

void Link(const std::string &target, const std::string &at) {
    ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ways, WatchedWayTest, ::testing::Values(
    WayCase{"the data file's folder removed and made again with a new data file",
            [](auto &etc, auto &) { WriteWholeFile(etc + "/ZeltDataP", "40 990 60 980 0"); },
            [](auto &etc, auto &) {
                ASSERT_EQ(std::system(("rm -rf '" + etc + "'").c_str()), 0);
                ASSERT_EQ(mkdir(etc.c_str(), 0755), 0);
                WriteWholeFile(etc + "/ZeltDataP", "30 1000 70 970 0");
            }},
    WayCase{"the middle link of a chain led to another file",
            [](auto &etc, auto &other) {
                WriteWholeFile(other + "/first", "40 990 60 980 0");
                WriteWholeFile(other + "/second", "30 1000 70 970 0");
                Link(other + "/first", other + "/middle");
                Link(other + "/middle", etc + "/ZeltDataP");
            },
            [](auto &, auto &other) {
                Link(other + "/second", other + "/middle.new");
                ASSERT_EQ(rename((other + "/middle.new").c_str(), (other + "/middle").c_str()), 0);
            }},
    WayCase{"a link into a folder that comes later, with its file",
            [](auto &etc, auto &other) { Link(other + "/later/ZeltDataP", etc + "/ZeltDataP"); },
            [](auto &, auto &other) {
                ASSERT_EQ(mkdir((other + "/later").c_str(), 0755), 0);
                WriteWholeFile(other + "/later/ZeltDataP", "30 1000 70 970 0");
            }},
    WayCase{"a hard link made onto the data file's place",
            [](auto &etc, auto &other) { WriteWholeFile(etc + "/ZeltDataP", "40 990 60 980 0"); WriteWholeFile(other + "/kept", "30 1000 70 970 0"); },
            [](auto &etc, auto &other) {
                ASSERT_EQ(unlink((etc + "/ZeltDataP").c_str()), 0);
                ASSERT_EQ(link((other + "/kept").c_str(), (etc + "/ZeltDataP").c_str()), 0);
            }}));
// clang-format on

// The monitor the user chose stays the panel's while it is merely away: the
// rule falls back on another meanwhile, without recording it, and the panel
// goes back when the monitor does; for the watcher and for a one-shot run.
TEST_F(WatchRunTest, TheChosenMonitorComesBackWithThePanel) {
    UseOwnServer(1024, 768, {TenBitPanel}, 2400);
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    const std::string mode = AddMode(*server, "DUMMY1", 800, 600);
    ASSERT_FALSE(mode.empty());
    ASSERT_TRUE(Xrandr(*server, "--output DUMMY1 --mode " + mode + " --right-of DUMMY0"));
    std::string err;
    ASSERT_EQ(Apply({"--output", "DUMMY1", "zelcalpu"}, &err).status, 0) << err;
    ASSERT_EQ(RecordedMonitor("zelcalpu"), "DUMMY1");
    const std::vector<float> onDummy1 = MatrixOf(TenBitPanel.name);
    for (bool watching : {true, false}) {
        SCOPED_TRACE(watching ? "a watcher" : "one-shot runs");
        if (watching)
            StartWatcher({"--watch", "zelcalpu"});
        ASSERT_TRUE(Xrandr(*server, "--output DUMMY1 --off"));
        if (!watching) {
            ASSERT_EQ(Apply({"zelcalpu"}, &err).status, 0) << err;
        }
        ASSERT_TRUE(KeptUp({"zelcalpu"}, TenBitPanel.name));
        EXPECT_NE(MatrixOf(TenBitPanel.name), onDummy1);
        EXPECT_EQ(RecordedMonitor("zelcalpu"), "DUMMY1");
        ASSERT_TRUE(Xrandr(*server, "--output DUMMY1 --mode " + mode + " --right-of DUMMY0"));
        if (!watching) {
            ASSERT_EQ(Apply({"zelcalpu"}, &err).status, 0) << err;
        }
        ASSERT_TRUE(WaitFor([&] { return MatrixOf(TenBitPanel.name) == onDummy1; }));
        EXPECT_EQ(RecordedMonitor("zelcalpu"), "DUMMY1");
        if (watching) {
            EXPECT_EQ(Stop().status, 0);
        }
    }
}

// --watch --reset keeps the mapping onto the monitor alone applied.
TEST_F(WatchRunTest, WithResetItKeepsTheMappingAloneApplied) {
    UseOwnServer(1024, 768, {TenBitPanel}, 2400);
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    const std::string mode = AddMode(*server, "DUMMY1", 800, 600);
    ASSERT_FALSE(mode.empty());
    StartWatcher({"--watch", "-v", "--reset"});
    // A fresh server's matrix is this one already: the first line, not the
    // matrix, tells that the watcher has looked.
    std::vector<std::string> lines = SaidLines(1);
    ASSERT_EQ(lines.size(), 1u) << StandardOutput(watcher);
    EXPECT_EQ(lines[0].rfind("zelcal-apply: at start: kept matrix 1 0 0 0 1 0 0 0 1 ", 0), 0u)
        << lines[0];
    EXPECT_EQ(MatrixOf(TenBitPanel.name), Identity);
    ASSERT_TRUE(Xrandr(*server, "--output DUMMY1 --mode " + mode + " --left-of DUMMY0"));
    ASSERT_TRUE(KeptUp({"--reset"}, TenBitPanel.name));
    EXPECT_NE(MatrixOf(TenBitPanel.name), Identity);
    const std::string set = "zelcal-apply: the layout changed: set matrix ";
    ASSERT_TRUE(WaitFor([&] {
        lines = Lines(StandardOutput(watcher));
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string &line) { return line.rfind(set, 0) == 0; });
    })) << StandardOutput(watcher);
    // A burst that came in two parts may add a line that kept it so.
    for (std::size_t k = 1; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].rfind("zelcal-apply: the layout changed: ", 0), 0u) << lines[k];
        EXPECT_NE(lines[k].find(", from --reset (no calibration)"), std::string::npos) << lines[k];
    }
    EXPECT_EQ(Stop().status, 0);
}

// With two panels and --device, another panel coming back is no reason to
// touch this one's matrix, which another program changed meanwhile; this
// one coming back is.
TEST_F(WatchRunTest, OnlyThePanelsOwnComingMovesItsMatrix) {
    const PanelModel a{"Panel A", 1023, 1023, ""};
    const PanelModel b{"Panel B", 1023, 1023, ""};
    UseOwnServer(1024, 768, {a, b});
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    StartWatcher({"--watch", "-v", "--device", "Panel A", "zelcalpu"});
    ASSERT_TRUE(KeptUp({"--device", "Panel A", "zelcalpu"}, a.name));
    ASSERT_EQ(SaidLines(1).size(), 1u);

    SetMatrix(a.name, Identity);
    HeardOf(dpy, [&] {
        FloatDevice(DeviceId(b.name));
        AttachDevice(DeviceId(b.name));
    });
    EXPECT_EQ(MatrixOf(a.name), Identity);
    FloatDevice(DeviceId(a.name));
    AttachDevice(DeviceId(a.name));
    ASSERT_TRUE(KeptUp({"--device", "Panel A", "zelcalpu"}, a.name));
    std::vector<std::string> lines = SaidLines(2);
    ASSERT_EQ(lines.size(), 2u) << StandardOutput(watcher);
    EXPECT_EQ(lines[1].rfind("zelcal-apply: the panel came: set matrix ", 0), 0u) << lines[1];
    EXPECT_EQ(MatrixOf(b.name), Identity);
    // The panel's coming is forgotten once applied: the other's coming
    // later is still no reason.
    SetMatrix(a.name, Identity);
    HeardOf(dpy, [&] {
        FloatDevice(DeviceId(b.name));
        AttachDevice(DeviceId(b.name));
    });
    EXPECT_EQ(MatrixOf(a.name), Identity);
    EXPECT_EQ(Stop().status, 0);
    EXPECT_EQ(Lines(StandardOutput(watcher)).size(), 2u) << StandardOutput(watcher);
}

// Between changes the watcher waits in poll, on the X connection and the
// data file, with no timeout: no timer, no CPU.
TEST_F(WatchRunTest, BetweenChangesItWaitsWithNoTimer) {
    UseServer(1024, 768, {TenBitPanel});
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    StartWatcher({"--watch", "-v", "zelcalpu"});
    ASSERT_EQ(SaidLines(1).size(), 1u);
    std::string call;
    bool waiting = WaitsInPoll(call);
    EXPECT_TRUE(waiting) << call;
    EXPECT_EQ(Stop().status, 0);
}

// The session's end: each of the signals it sends ends the watcher with
// status 0, without a word, whether it waits for a change or waits on a
// server another client holds grabbed, which answers nothing meanwhile.
TEST_F(WatchRunTest, TheSessionsSignalsEndItWithStatus0) {
    UseServer(1024, 768, {TenBitPanel});
    const std::string path = DataPath("zelcalpu");
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    for (bool grabbed : {false, true}) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            const std::string what =
                std::string(strsignal(signal)) + (grabbed ? ", the server grabbed" : "");
            StartWatcher({"--watch", "-v", "zelcalpu"});
            ASSERT_EQ(SaidLines(1).size(), 1u) << what;
            if (grabbed) {
                XGrabServer(dpy);
                XSync(dpy, False);
                // The watcher hears of the file, written again as it was, and
                // asks the server about it, which holds the question until
                // the grab ends.
                WriteWholeFile(path, "40 990 60 980 0");
                ASSERT_TRUE(WaitsOnTheServer(watcher)) << what;
            }
            ProgramEnd end = Stop(signal);
            if (grabbed) {
                XUngrabServer(dpy);
                XSync(dpy, False);
            }
            EXPECT_TRUE(end.exited) << what;
            EXPECT_EQ(end.status, 0) << what;
            EXPECT_EQ(StandardError(watcher), "") << what;
        }
    }
}

// The display goes away with the session: the watcher ends with status 0
// and one line, not Xlib's report.
TEST_F(WatchRunTest, TheDisplayGoingAwayEndsItWithStatus0) {
    UseOwnServer(1024, 768, {TenBitPanel});
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    StartWatcher({"--watch", "zelcalpu"});
    ASSERT_TRUE(KeptUp({"zelcalpu"}, TenBitPanel.name));
    XCloseDisplay(dpy);
    dpy = nullptr;
    kill(server->pid, SIGKILL);
    auto end = WaitForEnd(watcher);
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(StandardError(watcher),
              "zelcal-apply: lost the connection to the X server; watching ends\n");
}

// A problem that can pass is said once, however often the watcher looks
// again, and once more when it becomes another; the watcher waits on.
TEST_F(WatchRunTest, WithNoPanelItWaitsAndSaysSoOnce) {
    const VirtualScreen *xvfb = UseOwnXvfb(1024, 768);
    const std::string path = DataPath("zelcalpu");
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    ProgramOptions options;
    options.display = xvfb->display;
    options.arguments = {"--watch", "zelcalpu"};
    watcher = ::StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-apply", options);
    const std::string noPanel = "zelcal-apply: no touch panel is connected; waiting";
    ASSERT_EQ(SaidLines(1, true), std::vector<std::string>{noPanel});
    Display *xvfbDisplay = XOpenDisplay(xvfb->display.c_str());
    ASSERT_NE(xvfbDisplay, nullptr);
    // Calibrations no touch confirmed, as a calibration program writes
    // them: said once, as the problem is.
    for (const char *calibration : {"41 990 60 980 0", "42 990 60 980 0", "43 990 60 980 0"})
        HeardOf(xvfbDisplay, [&] { WriteWholeFile(path, calibration); });
    XCloseDisplay(xvfbDisplay);
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    std::vector<std::string> lines = SaidLines(3, true);
    ASSERT_EQ(lines.size(), 3u) << StandardError(watcher);
    EXPECT_EQ(lines[0], noPanel);
    EXPECT_EQ(lines[1].rfind("zelcal-apply: " + path +
                                 " holds a calibration no touch has confirmed yet: the confirmed "
                                 "one stays in effect",
                             0),
              0u)
        << lines[1];
    EXPECT_EQ(lines[2], "zelcal-apply: cannot read " + path + ": not a regular file; waiting");
    EXPECT_EQ(Stop().status, 0);
    EXPECT_EQ(Lines(StandardError(watcher)).size(), 3u) << StandardError(watcher);
}

// A problem that comes back after the matrix was applied is said again.
TEST_F(WatchRunTest, AProblemThatComesBackIsSaidAgain) {
    UseServer(1024, 768, {TenBitPanel});
    const std::string path = DataPath("zelcalpu");
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    StartWatcher({"--watch", "-v", "zelcalpu"});
    const std::string unreadable =
        "zelcal-apply: cannot read " + path + ": not a regular file; waiting";
    ASSERT_EQ(SaidLines(1, true), std::vector<std::string>{unreadable});
    // Each change in one step, so that the watcher never reads a data file
    // half made nor a moment with none: the mended file, written whole
    // beside it, takes the folder's place, and back.
    const std::string aside = path + ".aside";
    WriteWholeFile(aside, "40 990 60 980 0");
    ASSERT_EQ(Exchange(aside, path), 0) << std::strerror(errno);
    // Applied: the first line of it says so (a burst heard in two parts
    // adds a second, that the matrix was kept so).
    const std::vector<std::string> applied = SaidLines(1);
    ASSERT_FALSE(applied.empty()) << StandardError(watcher);
    EXPECT_NE(applied[0].find("matrix 1.07789469 0 -0.042105265 0 1.11304343 -0.0652173907 0 0 1 "
                              "on 'Zelcal test panel'"),
              std::string::npos)
        << applied[0];
    ASSERT_EQ(Exchange(aside, path), 0) << std::strerror(errno);
    EXPECT_EQ(SaidLines(2, true), (std::vector<std::string>{unreadable, unreadable}));
    EXPECT_EQ(Stop().status, 0);
    EXPECT_EQ(Lines(StandardError(watcher)).size(), 2u) << StandardError(watcher);
    ASSERT_EQ(unlink(aside.c_str()), 0);
}

// The panel gone between the choice and the change, as the preloaded
// library makes every change: one line, and the watcher watches on.
TEST_F(WatchRunTest, AnXErrorIsOneLineAndPasses) {
    UseServer(1024, 768, {TenBitPanel});
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    SetMatrix(TenBitPanel.name, Identity);
    ProgramOptions options;
    options.environment = Preloading(ZELCAL_GONE_DEVICE);
    StartWatcher({"--watch", "zelcalpu"}, options);
    std::vector<std::string> lines = SaidLines(1, true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("zelcal-apply: the X server refused request ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("BadDevice"), std::string::npos) << lines[0];
    // Had the error ended it, it would have ended with status 1.
    ProgramEnd end = Stop();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 0);
}

// Its standard error closed, a watcher's problems go nowhere: not into the
// connection to the X server, which would break it.
TEST_F(WatchRunTest, AClosedStandardErrorDoesNotBreakIt) {
    UseOwnServer(1024, 768, {TenBitPanel});
    const std::string path = DataPath("zelcalpu");
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    ProgramOptions options;
    options.standardErrorClosed = true;
    StartWatcher({"--watch", "-v", "zelcalpu"}, options);
    // Says it cannot read the data file, to the closed standard error, and
    // waits; then the file is mended.
    std::string call;
    ASSERT_TRUE(WaitsInPoll(call)) << call;
    ASSERT_EQ(rmdir(path.c_str()), 0);
    WriteWholeFile(path, "40 990 60 980 0");
    ASSERT_TRUE(KeptUp({"zelcalpu"}, TenBitPanel.name));
    EXPECT_EQ(Stop().status, 0);
}

} // namespace
