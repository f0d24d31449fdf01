/*
 * Drives one DataFileWatch through a sequence of changes to a data file, its neighbours and the
 * files a symbolic link leads it to, asking after each whether a change was heard. The fixture
 * supplies fresh folders and closes the watch afterwards. The steps build on each other, so their
 * order is part of the test.
 */
#include "apply/DataFileWatch.h"

#include "harness/FileContents.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void MakeLink(const std::string &target, const std::string &at) {
    if (symlink(target.c_str(), at.c_str()) != 0)
        std::abort();
}

// A folder of its own for each test, with the data file's place in it and
// another folder beside it.
class DataFileWatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char made[] = "/tmp/zelcal-watch.XXXXXX";
        ASSERT_NE(mkdtemp(made), nullptr);
        dir = made;
        path = dir + "/ZeltDataP";
        elsewhere = dir + "/elsewhere";
        ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    }
    void TearDown() override {
        if (watch.fd >= 0)
            close(watch.fd);
        ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    std::string dir, path, elsewhere;
    DataFileWatch watch;
};

// `heard` is what DataFileChanged must return directly after `make` has run.
struct Change {
    const char *what;
    std::function<void(const std::string &path, const std::string &elsewhere)> make;
    bool heard;
};

// Each change is heard of as soon as it is made, or not at all; inotify
// queues the events before the call that makes them returns.
TEST_F(DataFileWatchTest, HearsOfTheDataFileAndItsTargetAloneAndOnlyWhole) {
    WriteWholeFile(path, "40 990 60 980 0");
    ASSERT_TRUE(StartDataFileWatch(watch, path.c_str()));
    // Carries the open descriptor from the step that creates the file to the one that closes it,
    // so the lambdas of both capture it by reference.
    int half = -1;
    // clang-format off
    const Change changes[] = {
        {"nothing", [](auto &, auto &) {}, false},
        {"another file beside it written", [](auto &p, auto &) { WriteWholeFile(p + ".bak", "1"); }, false},
        {"replaced by a rename", [](auto &p, auto &) { WriteWholeFile(p + ".new", "1 2 3 4 0"); rename((p + ".new").c_str(), p.c_str()); }, true},
        {"rewritten in place", [](auto &p, auto &) { WriteWholeFile(p, "2 3 4 5 0"); }, true},
        {"made readable by no one", [](auto &p, auto &) { chmod(p.c_str(), 0); }, true},
        {"removed", [](auto &p, auto &) { unlink(p.c_str()); }, true},
        {"created, not yet closed", [&](auto &p, auto &) { half = open(p.c_str(), O_WRONLY | O_CREAT, 0644); if (write(half, "40 99", 5) != 5) std::abort(); }, false},
        {"then closed", [&](auto &, auto &) { close(half); }, true},
        {"renamed away", [](auto &p, auto &) { rename(p.c_str(), (p + ".old").c_str()); }, true},
        {"a link to a file elsewhere", [](auto &p, auto &e) { WriteWholeFile(e + "/real", "1 2 3 4 0"); MakeLink(e + "/real", p); }, true},
        {"the file it leads to rewritten", [](auto &, auto &e) { WriteWholeFile(e + "/real", "5 6 7 8 0"); }, true},
        {"another file beside that written", [](auto &, auto &e) { WriteWholeFile(e + "/other", "1"); }, false},
        {"the link led to another file", [](auto &p, auto &e) { WriteWholeFile(e + "/second", "1 2 3 4 0"); unlink(p.c_str()); MakeLink(e + "/second", p); }, true},
        {"the file it led to before rewritten", [](auto &, auto &e) { WriteWholeFile(e + "/real", "9 9 9 9 0"); }, false},
        {"the file it leads to now rewritten", [](auto &, auto &e) { WriteWholeFile(e + "/second", "5 6 7 8 0"); }, true},
    };
    // clang-format on
    for (const Change &change : changes) {
        // Each step starts from the files the one before left: "renamed away" frees the path, for
        // instance, so that the next can put a link there. Moving or dropping a row can change
        // what later ones test.
        change.make(path, elsewhere);
        // One call has to use up everything a step queued. Pointing the link at another file
        // writes, unlinks and links, and an event left over from that would make the next row,
        // which expects false, fail. EXPECT rather than ASSERT lets the remaining steps run after
        // a mismatch.
        EXPECT_EQ(DataFileChanged(watch), change.heard) << change.what;
    }
}

} // namespace
