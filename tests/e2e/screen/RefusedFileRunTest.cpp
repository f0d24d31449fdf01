#include "CalibrationFixture.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;

// Something in or around the data file's place that the program must neither
// read as a calibration nor replace.
struct RefusedCase {
    const char *what;
    void (*prepare)(const std::string &dir); // makes ZeltDataP and its company in dir
    bool unprivileged;                       // run as nobody
    const char *reason; // after "zelcalpu: cannot read PATH: "; empty for the whole message below
    const char *message;
};

void PrintTo(const RefusedCase &c, std::ostream *os) {
    *os << c.what;
}

void Fifo(const std::string &dir) {
    const std::string path = dir + "/" + ZelcalpuDataFile;
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
}

void Socket(const std::string &dir) {
    const std::string path = dir + "/" + ZelcalpuDataFile;
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    close(fd);
}

void Directory(const std::string &dir) {
    const std::string path = dir + "/" + ZelcalpuDataFile;
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    WriteWholeFile(path + "/inside", OldCalibration);
}

// May be replaced by the user who runs the program (the folder is open to
// all, the file is theirs), but not read: its flag cannot be known.
void WriteOnlyFlagged(const std::string &dir) {
    const std::string path = dir + "/" + ZelcalpuDataFile;
    WriteWholeFile(path, "5 1000 5 1000 1");
    ASSERT_EQ(chmod(path.c_str(), 0200), 0);
    ASSERT_EQ(chown(path.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
}

void LinkToItself(const std::string &dir) {
    const std::string path = dir + "/" + ZelcalpuDataFile;
    ASSERT_EQ(symlink("ZeltDataP", path.c_str()), 0);
}

void LinkCycle(const std::string &dir) {
    const std::string path = dir + "/" + ZelcalpuDataFile;
    ASSERT_EQ(symlink("B", path.c_str()), 0);
    ASSERT_EQ(symlink("C", (dir + "/B").c_str()), 0);
    ASSERT_EQ(symlink("ZeltDataP", (dir + "/C").c_str()), 0);
}

// ZeltDataP -> link1 -> ... -> link40 -> flagged: one link more than the
// kernel follows.
void FortyOneLinks(const std::string &dir) {
    const std::string path = dir + "/" + ZelcalpuDataFile;
    WriteWholeFile(dir + "/flagged", "40 990 60 980 1");
    std::string next = "flagged";
    for (int i = 40; i >= 1; --i) {
        std::string name = "link" + std::to_string(i);
        ASSERT_EQ(symlink(next.c_str(), (dir + "/" + name).c_str()), 0);
        next = name;
    }
    ASSERT_EQ(symlink(next.c_str(), path.c_str()), 0);
}

// Composes into 500 500 500 500: every raw reading at one screen edge.
void EmptyOldRange(const std::string &dir) {
    const std::string path = dir + "/" + ZelcalpuDataFile;
    WriteWholeFile(path, "500 500 500 500 0");
}

// Empty in y only: the x range is a real one.
void EmptyOldRangeInY(const std::string &dir) {
    WriteWholeFile(dir + "/" + ZelcalpuDataFile, "40 990 500 500 0");
}

// Two raw units wide: composes into a range one or two units wide, which
// would send every touch to an edge and, flagged, lock the pointer there.
void NearlyEmptyOldRange(const std::string &dir) {
    WriteWholeFile(dir + "/" + ZelcalpuDataFile, "500 502 500 502 0");
}

class RefusedFileTest : public CalibrationFixture,
                        public ::testing::WithParamInterface<RefusedCase> {};

// Nothing blocks, and the program says why in one line, fails, and
// everything in the folder is as it was: before any cross where the file
// cannot be read, after both touches where the old range spoils the new.
TEST_P(RefusedFileTest, FailsWithOneLineAndLeavesEverythingAsItWas) {
    const RefusedCase &c = GetParam();
    UseScreen(1024, 768);
    const std::string path = ZelcalpuDataPath();
    ProgramOptions options;
    if (c.unprivileged) {
        if (!ReachableUnprivileged(SandboxDir()))
            FAIL() << "the build tree is closed to the nobody user, who runs this case, "
                      "though the test program opens the way to it";
        options.unprivileged = true;
    }
    c.prepare(SandboxDir());
    if (HasFatalFailure())
        return;
    auto before = DirectorySnapshot(SandboxDir());

    Start(Zelcalpu, options);
    // Read before anything is shown: no touch is asked for in vain.
    const bool unreadable = *c.reason != '\0';
    if (!unreadable) {
        ASSERT_TRUE(TouchBothCrosses());
    }
    auto end = End();
    ASSERT_TRUE(end.has_value()) << "the program hung";
    ASSERT_TRUE(end->exited) << StandardError(run);
    EXPECT_EQ(end->status, 1);
    const std::string message = unreadable
                                    ? "zelcalpu: cannot read " + path + ": " + c.reason + "\n"
                                    : std::string(c.message);
    EXPECT_EQ(StandardError(run), message);
    EXPECT_EQ(StandardOutput(run), "");
    EXPECT_EQ(DirectorySnapshot(SandboxDir()), before);
    if (c.prepare == Directory) {
        EXPECT_EQ(ReadWholeFile(path + "/inside"), OldCalibration);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, RefusedFileTest, ::testing::Values(
    RefusedCase{"a FIFO", Fifo, false, "not a regular file", ""},
    RefusedCase{"a socket", Socket, false, "not a regular file", ""},
    RefusedCase{"a directory", Directory, false, "not a regular file", ""},
    RefusedCase{"a flagged file the user may replace but not read", WriteOnlyFlagged, true, "Permission denied", ""},
    RefusedCase{"a link to itself", LinkToItself, false, "Too many levels of symbolic links", ""},
    RefusedCase{"a cycle of three links", LinkCycle, false, "Too many levels of symbolic links", ""},
    RefusedCase{"a chain of 41 links to a flagged file", FortyOneLinks, false, "Too many levels of symbolic links", ""},
    RefusedCase{"an old calibration with an empty range", EmptyOldRange, false, "", "zelcalpu: calibration range is empty, nothing written\n"},
    RefusedCase{"an old calibration empty in y only", EmptyOldRangeInY, false, "", "zelcalpu: calibration range is empty, nothing written\n"},
    RefusedCase{"an old calibration two units wide", NearlyEmptyOldRange, false, "", "zelcalpu: calibration range is empty, nothing written\n"}));
// clang-format on

} // namespace
