#include "CalibrationFixture.h"

#include "harness/WaitFor.h"

#include <X11/keysym.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

using FaultRunTest = CalibrationFixture;
using Clock = std::chrono::steady_clock;

// Kills calibrations with SIGKILL at moments spread over the time the write
// takes: the data file must always hold the old text or all of the new one.
TEST_F(FaultRunTest, AKillAtAnyMomentLeavesTheOldOrTheNewFile) {
    UseScreen(1024, 768);
    const std::string path = SandboxDir() + "/ZeltDataP";
    const std::string oldText = "40 990 60 980 0";
    const std::string newText = "41 1000 73 993 1";
    // A temporary file an earlier kill could have left.
    WriteWholeFile(path + ".AAAAAA", "4");

    auto runToSecondTouch = [&] {
        WriteWholeFile(path, oldText);
        Start(Zelcalpu);
        EXPECT_TRUE(ShowsCross(0));
        Touch(dpy, 52, 49);
        EXPECT_TRUE(ShowsCross(1));
        Touch(dpy, 985, 742);
        return Clock::now();
    };

    // How long a whole run takes from the last touch to its end.
    Clock::time_point touched = runToSecondTouch();
    auto end = End();
    ASSERT_TRUE(end && end->exited && end->status == 0);
    auto window = Clock::now() - touched;

    const int runs = 40;
    int old = 0, fresh = 0;
    for (int i = 0; i < runs; ++i) {
        runToSecondTouch();
        std::this_thread::sleep_for(window * 3 * i / (2 * runs));
        KillProgram(run);
        std::string text = ReadWholeFile(path);
        ASSERT_TRUE(text == oldText || text == newText) << "run " << i << ": '" << text << "'";
        (text == oldText ? old : fresh)++;
    }
    std::printf("%d kills: %d left the old file, %d the new one\n", runs, old, fresh);
    RecordProperty("left_old", old);
    RecordProperty("left_new", fresh);

    // Whatever temporary files the kills left, a later run goes through.
    runToSecondTouch();
    end = End();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(ReadWholeFile(path), newText);
    EXPECT_EQ(ReadWholeFile(path + ".AAAAAA"), "4");
}

// The display goes away between the touches: Xlib's report ends the program
// and the calibration in effect stays.
TEST_F(FaultRunTest, LosingTheDisplayBetweenTheTouchesWritesNothing) {
    VirtualScreen own = StartVirtualScreen(1024, 768);
    server = &own;
    W = 1024;
    H = 768;
    dpy = XOpenDisplay(own.display.c_str());
    ASSERT_NE(dpy, nullptr);
    const std::string path = SandboxDir() + "/ZeltDataP";
    WriteWholeFile(path, "40 990 60 980 0");

    Start(Zelcalpu);
    ASSERT_TRUE(ShowsCross(0));
    Touch(dpy, 52, 49);
    ASSERT_TRUE(ShowsCross(1));
    // This connection dies with the server; it must not be used again.
    dpy = nullptr;
    kill(own.pid, SIGKILL);
    StopVirtualScreen(own);

    auto end = End();
    ASSERT_TRUE(end.has_value()) << "the program kept running without its display";
    EXPECT_FALSE(end->exited && end->status == 0);
    EXPECT_EQ(ReadWholeFile(path), "40 990 60 980 0");
    EXPECT_TRUE(OtherEntries("ZeltDataP").empty());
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
    Touch(dpy, 52, 49);
    ASSERT_TRUE(ShowsCross(1));
    for (int i = 0; i < 3000; ++i) {
        Touch(dpy, i % 760, i % 570, 1 + i % 5);
        if (i % 10 == 0)
            TapKey(dpy, XK_space);
    }
    Touch(dpy, 985, 742);

    auto end = End();
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(ReadWholeFile(DataPath()), "1 1023 15 1023 1");
    EXPECT_EQ(StandardError(run), "");
}

// Memcheck sees no invalid access in a whole run. It cannot watch a program
// built with AddressSanitizer, so the sanitizer build leaves this to ASan.
TEST_F(FaultRunTest, AWholeRunIsCleanUnderMemcheck) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "built with AddressSanitizer, which does this job here";
#endif
    UseScreen(1024, 768);
    WriteWholeFile(SandboxDir() + "/ZeltDataP", "40 990 60 980 0");
    ProgramOptions options;
    options.wrapper = {"valgrind", "--tool=memcheck", "--error-exitcode=99", "--quiet"};
    Start(Zelcalpu, options);
    ASSERT_TRUE(ShowsCross(0));
    Touch(dpy, 52, 49);
    ASSERT_TRUE(ShowsCross(1));
    Touch(dpy, 985, 742);
    auto end = WaitForEnd(run, std::chrono::minutes(2));
    ASSERT_TRUE(end && end->exited);
    EXPECT_EQ(end->status, 0) << StandardError(run);
    EXPECT_EQ(StandardError(run), "");
    EXPECT_EQ(ReadWholeFile(DataPath()), "41 1000 73 993 1");
}

} // namespace
