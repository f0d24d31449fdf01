#include "watch/DataFileWatch.h"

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
        change.make(path, elsewhere);
        EXPECT_EQ(DataFileChanged(watch), change.heard) << change.what;
    }
}

// Every link along the way and every folder it passes through counts, the
// folder the way leads into included, before it is even there; the watch is
// made again whenever any of them changes.
TEST_F(DataFileWatchTest, HearsOfEveryLinkAndFolderOnTheWay) {
    // ZeltDataP -> elsewhere/middle -> third/real, with no third yet.
    const std::string third = dir + "/third";
    MakeLink(elsewhere + "/middle", path);
    MakeLink(third + "/real", elsewhere + "/middle");
    ASSERT_TRUE(StartDataFileWatch(watch, path.c_str()));
    const std::string real = third + "/real";
    int half = -1;
    // clang-format off
    const Change changes[] = {
        {"the folder the way leads into made", [&](auto &, auto &) { mkdir(third.c_str(), 0755); }, true},
        {"another file in it written", [&](auto &, auto &) { WriteWholeFile(third + "/other", "1"); }, false},
        {"the data file written there", [&](auto &, auto &) { WriteWholeFile(real, "1 2 3 4 0"); }, true},
        {"the middle link led elsewhere", [&](auto &, auto &e) { WriteWholeFile(e + "/second", "1 2 3 4 0"); unlink((e + "/middle").c_str()); MakeLink(e + "/second", e + "/middle"); }, true},
        {"the file it led to before rewritten", [&](auto &, auto &) { WriteWholeFile(real, "5 6 7 8 0"); }, false},
        {"the file it leads to now rewritten", [&](auto &, auto &e) { WriteWholeFile(e + "/second", "5 6 7 8 0"); }, true},
        {"the middle link led back by a rename over it", [&](auto &, auto &e) { MakeLink(real, e + "/middle.new"); rename((e + "/middle.new").c_str(), (e + "/middle").c_str()); }, true},
        {"the folder the data file is in removed", [&](auto &, auto &) { ASSERT_EQ(std::system(("rm -rf '" + third + "'").c_str()), 0); }, true},
        {"made again", [&](auto &, auto &) { mkdir(third.c_str(), 0755); }, true},
        {"a new data file in it", [&](auto &, auto &) { WriteWholeFile(real, "9 8 7 6 0"); }, true},
        {"the data file removed", [&](auto &, auto &) { unlink(real.c_str()); }, true},
        {"a hard link to a file kept made in its place", [&](auto &p, auto &) { WriteWholeFile(p + ".kept", "1 2 3 4 0"); ASSERT_EQ(link((p + ".kept").c_str(), real.c_str()), 0); }, true},
        {"removed again", [&](auto &, auto &) { unlink(real.c_str()); }, true},
        {"created, not yet closed", [&](auto &, auto &) { half = open(real.c_str(), O_WRONLY | O_CREAT, 0644); if (write(half, "40 99", 5) != 5) std::abort(); }, false},
        {"then closed", [&](auto &, auto &) { close(half); }, true},
        {"the first link, in the data file's own folder, removed", [](auto &p, auto &) { unlink(p.c_str()); }, true},
    };
    // clang-format on
    for (const Change &change : changes) {
        change.make(path, elsewhere);
        EXPECT_EQ(DataFileChanged(watch), change.heard) << change.what;
    }
}

// A relative link is read from its own folder, wherever the link before it
// lay; a link may lead to a folder half-way; a loop of links ends the walk
// rather than the watcher, and once broken the file is heard of again.
TEST_F(DataFileWatchTest, FollowsLinksAsTheKernelDoes) {
    const std::string third = dir + "/third";
    ASSERT_EQ(mkdir(third.c_str(), 0755), 0);
    // ZeltDataP -> elsewhere/middle -> real, which is elsewhere/real.
    MakeLink("elsewhere/middle", path);
    MakeLink("real", elsewhere + "/middle");
    ASSERT_TRUE(StartDataFileWatch(watch, path.c_str()));
    // clang-format off
    const Change relative[] = {
        {"a file named as the target, in the first link's folder", [&](auto &, auto &) { WriteWholeFile(dir + "/real", "1 2 3 4 0"); }, false},
        {"the target, in the second link's folder", [&](auto &, auto &e) { WriteWholeFile(e + "/real", "1 2 3 4 0"); }, true},
    };
    // clang-format on
    for (const Change &change : relative) {
        change.make(path, elsewhere);
        EXPECT_EQ(DataFileChanged(watch), change.heard) << change.what;
    }
    close(watch.fd);
    watch = DataFileWatch{};

    // folder/ZeltDataP, where folder -> elsewhere.
    const std::string folder = dir + "/folder";
    MakeLink(elsewhere, folder);
    ASSERT_TRUE(StartDataFileWatch(watch, (folder + "/ZeltDataP").c_str()));
    // clang-format off
    const Change halfway[] = {
        {"the data file in the folder it leads to", [&](auto &, auto &e) { WriteWholeFile(e + "/ZeltDataP", "1 2 3 4 0"); }, true},
        {"the link led to another folder", [&](auto &, auto &) { MakeLink(third, folder + ".new"); rename((folder + ".new").c_str(), folder.c_str()); }, true},
        {"the data file in the folder it led to before", [&](auto &, auto &e) { WriteWholeFile(e + "/ZeltDataP", "5 6 7 8 0"); }, false},
        {"the data file in the folder it leads to now", [&](auto &, auto &) { WriteWholeFile(third + "/ZeltDataP", "1 2 3 4 0"); }, true},
    };
    // clang-format on
    for (const Change &change : halfway) {
        change.make(path, elsewhere);
        EXPECT_EQ(DataFileChanged(watch), change.heard) << change.what;
    }
    close(watch.fd);
    watch = DataFileWatch{};

    // loop -> third/a -> third/b -> third/a: no file at its end.
    const std::string loop = dir + "/loop";
    MakeLink(third + "/a", loop);
    MakeLink("b", third + "/a");
    MakeLink("a", third + "/b");
    ASSERT_TRUE(StartDataFileWatch(watch, loop.c_str()));
    // clang-format off
    const Change looped[] = {
        {"a file beside the loop", [&](auto &, auto &) { WriteWholeFile(third + "/c", "1 2 3 4 0"); }, false},
        {"the loop broken: b leads to c", [&](auto &, auto &) { MakeLink("c", third + "/b.new"); rename((third + "/b.new").c_str(), (third + "/b").c_str()); }, true},
        {"c rewritten, the file at the end of the way now", [&](auto &, auto &) { WriteWholeFile(third + "/c", "5 6 7 8 0"); }, true},
    };
    // clang-format on
    for (const Change &change : looped) {
        change.make(path, elsewhere);
        EXPECT_EQ(DataFileChanged(watch), change.heard) << change.what;
    }
}

} // namespace
