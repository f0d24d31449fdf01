// Before any X header, through the fixture: Xlib's macros would break it.
#include "ZelcalOnX.h"

#include "e2e/apply/CalibrationPicture.h"
#include "harness/BuildProcesses.h"
#include "harness/FakeInput.h"

#include <X11/keysym.h>
#include <csignal>
#include <filesystem>
#include <sys/mount.h>
#include <vector>

namespace {

// This build's processes of that name.
std::vector<pid_t> ProcessesNamed(const std::string &name) {
    return ::ProcessesNamed(name, ZELCAL_SANDBOX_BIN);
}

const std::vector<float> Identity{1, 0, 0, 0, 1, 0, 0, 0, 1};

bool Stopped(pid_t pid) {
    return ProcessState(pid) == 'T';
}

class ZelcalCrashTest : public ZelcalOnX {
  protected:
    // zelcal as the user, stopped just before it sends its root part
    // `step`, after touching what comes before it.
    void RunUntil(const std::string &step, const std::vector<std::string> &arguments = {}) {
        // Before umockdev's preload, which writes through libc's own.
        zelcal = StartZelcalAsUser(server->display, ZelcalUsers().adminPassword, arguments,
                                   {"ZELCAL_STOP_BEFORE_STEP=" + step,
                                    "LD_PRELOAD=" + std::string(ZELCAL_STOP_BEFORE_STEP) + ":" +
                                        std::getenv("LD_PRELOAD")});
        NoteKind(arguments);
        if (step == "write" || step == "begin") {
            TouchTheMap();
        } else if (step == "keep") {
            CalibrateAndWaitForCheck(PROFILE_10BIT);
            if (HasFatalFailure())
                return;
            TouchTheCrosses();
        }
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(WaitFor([&] { return Stopped(zelcal.pid) || !StillRunning(zelcal); }))
            << Said();
        ASSERT_TRUE(Stopped(zelcal.pid)) << "zelcal never came to '" << step << "'; " << Said();
    }

    // Everything killed at once, as a power cut would: each held first, so
    // that none sees another go.
    void PowerCut() {
        for (int signal : {SIGSTOP, SIGKILL})
            for (const char *name : {"zelcal-guard", "zelcal-root-par", "zelcal"})
                for (pid_t pid : ProcessesNamed(name))
                    kill(pid, signal);
        WaitForEnd(zelcal);
        ASSERT_TRUE(WaitFor([&] { return ProcessesNamed("zelcal-guard").empty(); }));
    }

    // Every calibration zelcal could have put in effect gone: no whole map,
    // the program's data file as it was, the matrix, no configuration, no
    // record of a check, no window.
    void PreviousIsBack() {
        EXPECT_TRUE(WaitFor([&] {
            return !Exists(SandboxPath("state") + "/zelcal.pending") &&
                   !Exists(DataPath("zelcal")) &&
                   ReadWholeFile(DataPath("zelcalpu")) == OldCalibration(PROFILE_10BIT) &&
                   MatrixOf(panel->model.name) == oldMatrix;
        })) << Said();
        EXPECT_TRUE(WaitFor([&] { return OverrideRedirectWindows(dpy).empty(); }));
        OldIsInEffect(PROFILE_10BIT);
        // Nothing of the run outlives it: its root part and every guard end.
        EXPECT_TRUE(WaitFor([] {
            return ProcessesNamed("zelcal-root-par").empty() &&
                   ProcessesNamed("zelcal-guard").empty() && ProcessesNamed("zelcal").empty();
        })) << Left();
    }

    // What is left running of a run, and what it holds open.
    static std::string Left() {
        std::string left;
        for (const char *name : {"zelcal-root-par", "zelcal-guard", "zelcal"})
            for (pid_t pid : ProcessesNamed(name)) {
                left += std::string(name) + " " + std::to_string(pid) + ":";
                const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
                std::error_code error;
                for (const auto &fd : std::filesystem::directory_iterator(fds, error))
                    left += " " + fd.path().filename().string() + "->" +
                            std::filesystem::read_symlink(fd.path(), error).string();
                left += "\n";
            }
        return left;
    }
};

struct Crash {
    const char *step; // the step zelcal was about to send
    bool rootPart;    // killed: its root part, else zelcal
};

std::string CrashName(const ::testing::TestParamInfo<Crash> &info) {
    return std::string(info.param.rootPart ? "RootPartKilledBefore_" : "ZelcalKilledBefore_") +
           info.param.step;
}

class ZelcalKilledTest : public ZelcalCrashTest, public ::testing::WithParamInterface<Crash> {};

// zelcal, or its part that runs as root, killed outright between any two
// steps: what the other one does, and their guards, puts every file and the
// panel's matrix back as they were.
TEST_P(ZelcalKilledTest, EverythingIsAsItWas) {
    const Crash &c = GetParam();
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    RunUntil(c.step);
    if (HasFatalFailure())
        return;
    if (c.rootPart) {
        const std::vector<pid_t> root = ProcessesNamed("zelcal-root-par");
        ASSERT_EQ(root.size(), 1u);
        kill(root[0], SIGKILL);
        kill(zelcal.pid, SIGCONT);
        EXPECT_EQ(End().status, 1);
        EXPECT_NE(StandardError(zelcal).find("the part of zelcal that runs as root ended unasked"),
                  std::string::npos)
            << Said();
    } else {
        kill(zelcal.pid, SIGKILL);
        WaitForEnd(zelcal);
    }
    PreviousIsBack();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Steps, ZelcalKilledTest, ::testing::Values(
    Crash{"panel", false}, Crash{"place", false}, Crash{"assume", false}, Crash{"touch", false},
    Crash{"write", false}, Crash{"begin", false}, Crash{"keep", false},
    Crash{"panel", true}, Crash{"place", true}, Crash{"assume", true}, Crash{"touch", true},
    Crash{"write", true}, Crash{"begin", true}, Crash{"keep", true}), CrashName);
// clang-format on

enum class Next { Zelcal, ZelcalApply, Watcher, WatcherAllAlong };

struct Recovery {
    const char *what;
    Next next;
};

void PrintTo(const Recovery &c, std::ostream *os) {
    *os << c.what;
}

class ZelcalPowerCutTest : public ZelcalCrashTest,
                           public ::testing::WithParamInterface<Recovery> {};

// Everything killed at once, as a power cut would, once the new data file
// is in place and its check shows: the next zelcal (through its one root
// part, with one password), zelcal-apply as root, or root's watcher puts
// the previous calibration back by itself.
TEST_P(ZelcalPowerCutTest, TheNextRunPutsThePreviousCalibrationBack) {
    const Recovery &c = GetParam();
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    // A watcher that runs all along waits while the check runs, and hears
    // of its end though nothing tells the records.
    if (c.next == Next::WatcherAllAlong)
        StartWatcher({"--watch", "zelcal"});
    RunUntil("keep");
    if (HasFatalFailure())
        return;
    PowerCut();
    if (HasFatalFailure())
        return;
    if (c.next != Next::WatcherAllAlong) {
        ASSERT_TRUE(Exists(SandboxPath("state") + "/zelcal.pending"));
        ASSERT_TRUE(Exists(DataPath("zelcal")));
    }
    switch (c.next) {
    case Next::Zelcal:
        zelcal = StartZelcalAsUser(server->display, ZelcalUsers().adminPassword);
        WaitForFirstCross("zelcal-after-a-power-cut");
        if (HasFatalFailure())
            return;
        EXPECT_NE(StandardError(zelcal).find("put back the calibration before the one a check "
                                             "did not confirm"),
                  std::string::npos)
            << Said();
        TapKey(dpy, XK_e);
        XSync(dpy, False);
        EXPECT_EQ(End().status, 1);
        EXPECT_EQ(PasswordPrompts(zelcal), 1) << Said();
        break;
    case Next::ZelcalApply: {
        // The check's records put back, and the matrix before it; no
        // whole map is left to apply over it.
        std::string err;
        EXPECT_EQ(Apply({"zelcal"}, &err).status, 1) << err;
        EXPECT_NE(err.find("the panel has no calibration of the whole map"), std::string::npos)
            << err;
        break;
    }
    case Next::Watcher:
        StartWatcher({"--watch", "zelcal"});
        break;
    case Next::WatcherAllAlong:
        break;
    }
    PreviousIsBack();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Recoveries, ZelcalPowerCutTest, ::testing::Values(
    Recovery{"zelcal", Next::Zelcal},
    Recovery{"zelcal-apply as root", Next::ZelcalApply},
    Recovery{"root's watcher", Next::Watcher},
    Recovery{"root's watcher, running all along", Next::WatcherAllAlong}));
// clang-format on

struct UnconfirmedLeft {
    const char *what;
    std::vector<std::string> asked; // zelcal's arguments
    const char *kind;               // the kind of calibration checked, as the watcher names it
};

void PrintTo(const UnconfirmedLeft &c, std::ostream *os) {
    *os << c.what;
}

class ZelcalPowerCutUsersWatcherTest : public ZelcalCrashTest,
                                       public ::testing::WithParamInterface<UnconfirmedLeft> {};

// After the same power cut, the session's user's watcher, who may not put
// the previous calibration back for good: the matrix it sets is the one in
// effect before the check, never the one the check was about, and it says
// that root must put it back. The check's files are left as they were, for
// root to put back.
TEST_P(ZelcalPowerCutUsersWatcherTest, AppliesNothingNoTouchConfirmed) {
    const UnconfirmedLeft &c = GetParam();
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    RunUntil("keep", c.asked);
    if (HasFatalFailure())
        return;
    const std::vector<float> checked = MatrixOf(panel->model.name);
    ASSERT_NE(checked, oldMatrix) << "the check had no matrix of its own";
    PowerCut();
    if (HasFatalFailure())
        return;
    const std::string pending = SandboxPath("state") + "/" + c.kind + ".pending";
    ASSERT_TRUE(Exists(pending));
    const std::string data = ReadWholeFile(DataPath(c.kind));

    ProgramOptions asUser;
    asUser.user = ZelcalUsers().user;
    StartWatcher({"--watch", c.kind}, asUser);
    const std::vector<std::string> said = SaidLines(1, true);
    ASSERT_FALSE(said.empty()) << "stdout: " << StandardOutput(watcher);
    EXPECT_NE(said[0].find("holds a calibration its check did not confirm (it ended before a "
                           "touch did): the previous one is in effect; put it back for good, as "
                           "root: zelcal-apply " +
                           std::string(c.kind)),
              std::string::npos)
        << said[0];
    EXPECT_TRUE(WaitFor([&] { return MatrixOf(panel->model.name) == oldMatrix; }))
        << "the user's watcher left the matrix at "
        << ::testing::PrintToString(MatrixOf(panel->model.name)) << "; before the check it was "
        << ::testing::PrintToString(oldMatrix) << "; the check's was "
        << ::testing::PrintToString(checked) << "\n"
        << StandardOutput(watcher) << StandardError(watcher);
    // The panel's matrix reset by another program, the panel floated and
    // attached again: the same again.
    SetMatrix(panel->model.name, Identity);
    const int id = DeviceId(panel->model.name);
    FloatDevice(id);
    AttachDevice(id);
    EXPECT_TRUE(WaitFor([&] { return MatrixOf(panel->model.name) == oldMatrix; }))
        << StandardOutput(watcher) << StandardError(watcher);
    EXPECT_EQ(Stop().status, 0) << StandardError(watcher);
    EXPECT_TRUE(Exists(pending));
    EXPECT_EQ(ReadWholeFile(DataPath(c.kind)), data);
    EXPECT_FALSE(Exists(SandboxPath("xorg.conf.d") + "/99-" + c.kind + ".conf"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, ZelcalPowerCutUsersWatcherTest, ::testing::Values(
    UnconfirmedLeft{"the whole map, where none was made before", {}, "zelcal"},
    UnconfirmedLeft{"a program's calibration", {"--program", "zelcalpu"}, "zelcalpu"}));
// clang-format on

// A state folder with no room left: the record of what to put back cannot
// be written, so nothing is written at all, and the run says why.
TEST_F(ZelcalCrashTest, AFullStateFolderChangesNothing) {
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    // The folder as it is, on a file system of its own that a filler fills.
    const std::string state = SandboxPath("state"), aside = state + "-aside";
    ASSERT_EQ(
        std::system(("rm -rf '" + aside + "' && cp -a '" + state + "' '" + aside + "'").c_str()),
        0);
    ASSERT_EQ(mount("zelcal-full", state.c_str(), "tmpfs", 0, "size=64k,mode=0755"), 0);
    ASSERT_EQ(std::system(("cp -a '" + aside + "/.' '" + state + "/' && (cat /dev/zero > '" +
                           state + "/filler' 2>/dev/null; true)")
                              .c_str()),
              0);
    const auto before = DirectoryContents(state);
    const auto etc = DirectoryContents(SandboxDir());
    zelcal = StartZelcalAsUser(server->display, ZelcalUsers().adminPassword);
    const ProgramEnd end = End();
    EXPECT_EQ(end.status, 1);
    EXPECT_NE(StandardError(zelcal).find("cannot write the record of the check in " + state +
                                         ": No space left on device; nothing was changed"),
              std::string::npos)
        << Said();
    EXPECT_EQ(DirectoryContents(state), before);
    EXPECT_EQ(DirectoryContents(SandboxDir()), etc);
    EXPECT_EQ(MatrixOf(panel->model.name), oldMatrix);
    umount2(state.c_str(), MNT_DETACH);
    OldIsInEffect(PROFILE_10BIT);
}

} // namespace
