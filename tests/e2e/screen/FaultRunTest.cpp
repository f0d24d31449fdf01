#include "CalibrationFixture.h"

#include "harness/WaitFor.h"

#include <X11/keysym.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <sys/resource.h>
#include <thread>

namespace {

using FaultRunTest = CalibrationFixture;
using Clock = std::chrono::steady_clock;

// Calibrations ended from outside at moments spread over the time the write
// takes.
class InterruptedWriteTest : public CalibrationFixture {
  protected:
    std::string Path() const { return ZelcalpuDataPath(); }

    // Starts a calibration over the old file and gives both touches; returns
    // when the second was sent.
    Clock::time_point RunToSecondTouch() {
        WriteWholeFile(Path(), OldCalibration);
        Start(Zelcalpu);
        EXPECT_TRUE(TouchBothCrosses());
        return Clock::now();
    }

    // How long a whole run takes from the last touch to its end.
    Clock::duration WriteWindow() {
        Clock::time_point touched = RunToSecondTouch();
        auto end = End();
        EXPECT_TRUE(end && end->exited && end->status == 0);
        return Clock::now() - touched;
    }

    // Run i of `runs` waits this long after the second touch.
    static Clock::duration Delay(Clock::duration window, int i, int runs) {
        return window * 3 * i / (2 * runs);
    }
};

// SIGKILL: the data file must always hold the old text or all of the new one.
TEST_F(InterruptedWriteTest, AKillAtAnyMomentLeavesTheOldOrTheNewFile) {
    UseScreen(1024, 768);
    // A temporary file an earlier kill could have left.
    WriteWholeFile(Path() + ".AAAAAA", "4");
    Clock::duration window = WriteWindow();

    const int runs = 40;
    int old = 0, fresh = 0;
    for (int i = 0; i < runs; ++i) {
        RunToSecondTouch();
        std::this_thread::sleep_for(Delay(window, i, runs));
        KillProgram(run);
        std::string text = ReadWholeFile(Path());
        ASSERT_TRUE(text == OldCalibration || text == ComposedCalibration)
            << "run " << i << ": '" << text << "'";
        (text == OldCalibration ? old : fresh)++;
    }
    std::printf("%d kills: %d left the old file, %d the new one\n", runs, old, fresh);
    RecordProperty("left_old", old);
    RecordProperty("left_new", fresh);

    // Whatever temporary files the kills left, a later run goes through, and
    // removes them: nothing but the data file stays in its folder.
    RunToSecondTouch();
    auto end = End();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(ReadWholeFile(Path()), ComposedCalibration);
    const std::vector<std::string> left = OtherEntries(ZelcalpuDataFile);
    EXPECT_TRUE(left.empty()) << left.size() << " left, such as " << left[0];
}

// The signals a user or a service manager sends to stop a program: each ends
// it, but only once the file is replaced or left alone, so that nothing but
// the data file is ever left in its folder.
TEST_F(InterruptedWriteTest, APoliteSignalLeavesNoTemporaryFile) {
    UseScreen(1024, 768);
    // SIGQUIT would dump core; the dumps are not what this is about.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    Clock::duration window = WriteWindow();

    const int signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    const int runs = 15;
    int old = 0, fresh = 0;
    for (int signal : signals) {
        for (int i = 0; i < runs; ++i) {
            RunToSecondTouch();
            std::this_thread::sleep_for(Delay(window, i, runs));
            kill(run.pid, signal);
            auto end = End();
            ASSERT_TRUE(end.has_value()) << strsignal(signal) << " run " << i;
            std::string text = ReadWholeFile(Path());
            ASSERT_TRUE(text == OldCalibration || text == ComposedCalibration)
                << strsignal(signal) << " run " << i << ": '" << text << "'";
            ASSERT_TRUE(OtherEntries(ZelcalpuDataFile).empty())
                << strsignal(signal) << " run " << i << " left "
                << OtherEntries(ZelcalpuDataFile)[0];
            (text == OldCalibration ? old : fresh)++;
        }
    }
    std::printf("%d signals: %d left the old file, %d the new one\n", 4 * runs, old, fresh);
}

// The display goes away between the touches: Xlib's report ends the program
// and the calibration in effect stays.
TEST_F(FaultRunTest, LosingTheDisplayBetweenTheTouchesWritesNothing) {
    UseOwnScreen(1024, 768);
    const std::string path = ZelcalpuDataPath();
    WriteWholeFile(path, OldCalibration);

    Start(Zelcalpu);
    ASSERT_TRUE(ShowsCross(0));
    Touch(dpy, FirstTouch.x, FirstTouch.y);
    ASSERT_TRUE(ShowsCross(1));
    // This connection dies with the server; it must not be used again.
    dpy = nullptr;
    kill(server->pid, SIGKILL);
    StopOwnScreen();

    auto end = End();
    ASSERT_TRUE(end.has_value()) << "the program kept running without its display";
    // Xlib's report ends the process with status 1, as the other failures do.
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->status, 1);
    EXPECT_EQ(ReadWholeFile(path), OldCalibration);
    EXPECT_TRUE(OtherEntries(ZelcalpuDataFile).empty());
}

// Thousands of touches outside the awaited region and keys other than e
// change nothing: the run afterwards takes exactly its two touches.
TEST_F(FaultRunTest, AFloodOfStrayTouchesAndKeysIsIgnored) {
    UseScreen(1024, 768);
    Start(Zelcalpu);
    ASSERT_TRUE(ShowsCross(0));
    for (int i = 0; i < 3000; ++i) {
        Touch(dpy, 300 + i % 700, 200 + i % 500, 1 + i % 3);
        if (i % 20 == 0)
            TapKey(dpy, XK_a);
        else if (i % 10 == 0)
            TapKey(dpy, XK_e, XK_Shift_L);
    }
    Touch(dpy, FirstTouch.x, FirstTouch.y);
    ASSERT_TRUE(ShowsCross(1));
    for (int i = 0; i < 3000; ++i) {
        Touch(dpy, i % 760, i % 570, 1 + i % 5);
        if (i % 10 == 0)
            TapKey(dpy, XK_space);
    }
    Touch(dpy, SecondTouch.x, SecondTouch.y);

    auto end = End();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(ReadWholeFile(DataPath()), FreshCalibration);
    EXPECT_EQ(StandardError(run), "");
}

// The new file is on the disk before it takes the old one's name, and the
// new name is on the disk before the run ends: a power cut at any moment
// leaves one whole file. Read off the system calls of one run.
TEST_F(FaultRunTest, TheNewFileReachesTheDiskBeforeTheRename) {
    UseScreen(1024, 768);
    const std::string path = ZelcalpuDataPath();
    WriteWholeFile(path, OldCalibration);
    const std::string trace = SandboxDir() + "/../zelcalpu.trace";
    ProgramOptions options;
    const std::string calls = "trace=openat,fsync,fdatasync,rename,renameat,renameat2,close";
    options.wrapper = {"strace", "-qq", "-o", trace, "-e", calls};
    // The sanitizers' leak check cannot run under a tracer, and says so by
    // failing the run.
    options.environment = {"ASAN_OPTIONS=detect_leaks=0"};
    Start(Zelcalpu, options);
    ASSERT_TRUE(TouchBothCrosses());
    auto end = End();
    ASSERT_TRUE(end && end->exited);
    ASSERT_EQ(end->status, 0) << StandardError(run);
    ASSERT_EQ(ReadWholeFile(path), ComposedCalibration);

    // In order: the temporary file opened, written and synced, renamed over
    // the data file, then its folder opened and synced.
    std::istringstream lines(ReadWholeFile(trace));
    const std::string temporary = "openat(AT_FDCWD, \"" + path + ".";
    const std::string folder = "openat(AT_FDCWD, \"" + SandboxDir() + "\", O_RDONLY|O_DIRECTORY";
    std::vector<std::string> steps;
    std::string fd, line;
    while (std::getline(lines, line)) {
        std::string result = line.substr(line.rfind("= ") + 2);
        if (line.rfind(temporary, 0) == 0 && line.find("O_CREAT|O_EXCL") != std::string::npos) {
            fd = result;
            steps.push_back("open temporary");
        } else if (line.rfind(folder, 0) == 0) {
            fd = result;
            steps.push_back("open folder");
        } else if (!fd.empty() && line.rfind("fsync(" + fd + ")", 0) == 0 && result == "0") {
            steps.push_back("fsync");
        } else if (line.rfind("rename", 0) == 0 &&
                   line.find("\"" + path + "\"") != std::string::npos) {
            steps.push_back("rename");
        }
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"open temporary", "fsync", "rename", "open folder",
                                               "fsync"}))
        << ReadWholeFile(trace);
    unlink(trace.c_str());
}

// Memcheck sees no invalid access in a whole run. It cannot watch a program
// built with AddressSanitizer, so the sanitizer build has no such test and
// leaves this to ASan.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(FaultRunTest, AWholeRunIsCleanUnderMemcheck) {
    UseScreen(1024, 768);
    WriteWholeFile(ZelcalpuDataPath(), OldCalibration);
    ProgramOptions options;
    options.wrapper = {"valgrind", "--tool=memcheck", "--error-exitcode=99", "--quiet"};
    Start(Zelcalpu, options);
    ASSERT_TRUE(TouchBothCrosses());
    auto end = WaitForEnd(run, std::chrono::minutes(2));
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0) << StandardError(run);
    EXPECT_EQ(StandardError(run), "");
    EXPECT_EQ(ReadWholeFile(DataPath()), ComposedCalibration);
}
#endif

} // namespace
