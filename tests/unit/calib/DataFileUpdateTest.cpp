/*
 * Runs UpdateDataFile against real files in a temporary directory and checks both the reported
 * outcome and what is left on disk. An update reads the old data, composes it with the new touches
 * and writes the result with flag 1, unless the old data already carries that flag. The tests
 * share one fixed set of touches, so the content of the old file decides between two results: 1
 * 1023 15 1023 without a usable calibration, and 41 1000 73 993 on top of 40 990 60 980.
 * Permissions, symbolic links and leftover files are checked as well.
 */
#include "calib/DataFileUpdate.h"
#include "harness/FileContents.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// A fresh directory per test, holding the data file at `path`.
class DataFileUpdateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char templ[] = "/tmp/zelcal-data.XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        path = dir + "/ZeltDataP";
    }
    void TearDown() override {
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // The touches of the usual 10-bit example on a 1024 by 768 screen.
    DataFileUpdateResult Update() {
        return UpdateDataFile(PROFILE_10BIT, path.c_str(), 1024, 768, 52, 985, 49, 742);
    }

    std::string dir;
    std::string path;
};

TEST_F(DataFileUpdateTest, CreatesTheFileWithMode0644WhenThereIsNone) {
    // With this umask a file merely created with 0644 would end up as 0644 & ~077 = 0600, so the
    // test passes only if the mode is set regardless of the umask.
    mode_t old = umask(077);
    DataFileUpdateResult result = Update();
    // Restored before the first assertion, since the umask belongs to the whole process and would
    // carry over into later tests.
    umask(old);
    EXPECT_EQ(result.outcome, CalibOutcome::Written);
    EXPECT_EQ(ReadWholeFile(path), "1 1023 15 1023 1");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask 07777 drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    // The data file alone may remain; a temporary file left beside it would show up here.
    EXPECT_EQ(DirectoryEntries(dir), std::set<std::string>{"ZeltDataP"});
}

TEST_F(DataFileUpdateTest, ComposesWithNewlineSeparatedValuesAndKeepsPermissions) {
    WriteWholeFile(path, "40\n990\n60\n980\n0\n");
    // Differs from the 0644 of a new file, so the check below can tell kept permissions from
    // default ones.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(Update().outcome, CalibOutcome::Written);
    EXPECT_EQ(ReadWholeFile(path), "41 1000 73 993 1");
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(DirectoryEntries(dir), std::set<std::string>{"ZeltDataP"});
}

// The fifth value 1 marks the data as already calibrated, and the update must then not touch the
// file at all, not even to write the same text again.
TEST_F(DataFileUpdateTest, LeavesAFlaggedFileExactlyAsItWas) {
    const std::string text = "40\t990 60\n980 1 and a comment\n";
    WriteWholeFile(path, text);
    // An old time stamp makes a rewrite visible; with a fresh one, a rewrite within the clock's
    // resolution could go unnoticed.
    timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimes(path.c_str(), past), 0);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    EXPECT_EQ(Update().outcome, CalibOutcome::LeftAsFlagged);

    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(ReadWholeFile(path), text);
    // The same inode shows that no new file was renamed into place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(DirectoryEntries(dir), std::set<std::string>{"ZeltDataP"});
}

// The last row has a 1 in fifth place, but its first number does not fit in an int. The data
// counts as absent, so that 1 does not protect the file.
TEST_F(DataFileUpdateTest, AFileWithoutFiveIntsIsTakenAsNoCalibration) {
    // clang-format off
    const char *cases[] = {
        "",
        "40 990 60",
        "40 990 sixty 980 0",
        "40 990 60 980 99999999999",
        "99999999999999999999 40 990 60 1",
    };
    // clang-format on
    for (const char *text : cases) {
        // Needed on each pass: the update before it left a file with flag 1, which the next one
        // would leave alone.
        WriteWholeFile(path, text);
        EXPECT_EQ(Update().outcome, CalibOutcome::Written) << text;
        EXPECT_EQ(ReadWholeFile(path), "1 1023 15 1023 1") << text;
    }
}

TEST_F(DataFileUpdateTest, ReplacesTheFileALinkPointsTo) {
    ASSERT_EQ(mkdir((dir + "/real").c_str(), 0755), 0);
    // clang-format off
    const struct {
        const char *what;
        // The text stored in the link. A relative one is resolved from the link's own directory,
        // so "real/b" means dir/real/b, the path given in target.
        std::string linkTarget;
        std::string target;
    } cases[] = {
        {"absolute link to an existing file", dir + "/real/a", dir + "/real/a"},
        {"relative link", "real/b", dir + "/real/b"},
        {"link to a file not there yet", dir + "/real/c", dir + "/real/c"},
    };
    // clang-format on
    for (const auto &c : cases) {
        // Removes the link of the pass before, not its target. On the first pass there is nothing
        // to remove, and the error is ignored.
        unlink(path.c_str());
        // The row's text selects the behaviour here and again for the expected content, so
        // rewording it in the table means changing both comparisons.
        if (std::string(c.what) != "link to a file not there yet")
            WriteWholeFile(c.target, "40 990 60 980 0");
        ASSERT_EQ(symlink(c.linkTarget.c_str(), path.c_str()), 0);

        EXPECT_EQ(Update().outcome, CalibOutcome::Written) << c.what;

        struct stat info;
        // lstat looks at the link itself; stat would follow it and could not show whether the link
        // was replaced by a file.
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << c.what;
        std::string expected = std::string(c.what) == "link to a file not there yet"
                                   ? "1 1023 15 1023 1"
                                   : "41 1000 73 993 1";
        EXPECT_EQ(ReadWholeFile(c.target), expected) << c.what;
    }
}

TEST_F(DataFileUpdateTest, ADirectoryInTheFilesPlaceIsRefusedAndLeftAlone) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    DataFileUpdateResult result = Update();
    EXPECT_EQ(result.outcome, CalibOutcome::ReadFailed);
    EXPECT_EQ(result.error, NotARegularFile);
    EXPECT_EQ(DirectoryEntries(dir), std::set<std::string>{"ZeltDataP"});
    // Nothing may be written inside the directory either.
    EXPECT_TRUE(DirectoryEntries(path).empty());
}

// The kernel follows 40 links and no more; the data file does the same, so
// that reading and replacing always reach the same file.
TEST_F(DataFileUpdateTest, FollowsAChainOfFortyLinksButNotFortyOne) {
    // clang-format off
    const struct {
        int links;
        CalibOutcome outcome;
        // What the file at the end of the chain must hold afterwards; after a refusal, that is its
        // old text.
        const char *left;
    } cases[] = {
        {40, CalibOutcome::Written, "41 1000 73 993 1"},
        {41, CalibOutcome::ReadFailed, "40 990 60 980 0"},
    };
    // clang-format on
    for (const auto &c : cases) {
        // Clears the chain of the pass before. The star stands outside the quotes so that the
        // shell expands it.
        ASSERT_EQ(std::system(("rm -rf '" + dir + "'/*").c_str()), 0);
        const std::string end = dir + "/real";
        WriteWholeFile(end, "40 990 60 980 0");
        // path -> link1 -> ... -> link(N-1) -> real: N links in all.
        std::string next = "real";
        // Built from the far end, with next holding the name the new link has to point to. For 40
        // links the loop makes link39 down to link1, and path is the fortieth.
        for (int i = c.links - 1; i >= 1; --i) {
            std::string name = "link" + std::to_string(i);
            ASSERT_EQ(symlink(next.c_str(), (dir + "/" + name).c_str()), 0);
            next = name;
        }
        ASSERT_EQ(symlink(next.c_str(), path.c_str()), 0);

        DataFileUpdateResult result = Update();
        EXPECT_EQ(result.outcome, c.outcome) << c.links << " links";
        // Reads the target by its own name, so the limit on links does not affect the check.
        EXPECT_EQ(ReadWholeFile(end), c.left) << c.links << " links";
        if (c.outcome == CalibOutcome::ReadFailed) {
            EXPECT_EQ(result.error, ELOOP);
        }
        struct stat info;
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << c.links << " links";
        // The links plus the file at their end: 41 entries for 40 links, with no temporary file
        // among them.
        EXPECT_EQ(DirectoryEntries(dir).size(), static_cast<std::size_t>(c.links + 1));
    }
}

} // namespace
