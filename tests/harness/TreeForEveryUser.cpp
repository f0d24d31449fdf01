#include "TreeForEveryUser.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string &what) {
    std::fprintf(stderr, "cannot show the build tree to the users the tests run programs as: %s\n",
                 what.c_str());
    std::abort();
}

bool OthersMayEnter(const std::string &folder) {
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && (info.st_mode & S_IXOTH);
}

// The folders on the way to `tree` that others may not enter, from the top
// down, each with the name of its child the way goes on through.
std::vector<std::pair<std::string, std::string>> ClosedOnTheWay(const std::string &tree) {
    std::vector<std::pair<std::string, std::string>> closed;
    for (std::size_t slash = tree.find('/', 1); slash != std::string::npos;
         slash = tree.find('/', slash + 1)) {
        const std::string folder = tree.substr(0, slash);
        const std::size_t end = tree.find('/', slash + 1);
        if (!OthersMayEnter(folder))
            closed.emplace_back(folder,
                                tree.substr(slash + 1, end == std::string::npos ? std::string::npos
                                                                                : end - slash - 1));
    }
    return closed;
}

// `folder` shown as an empty file system open to all, with `child` of the
// original bound back into it.
void ShowOnlyTheWay(const std::string &folder, const std::string &child) {
    const std::string through = folder + "/" + child;
    const int kept = open(through.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (kept < 0)
        Fail("cannot open " + through + ": " + std::strerror(errno));
    if (mount("zelcal-open-way", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=755") != 0)
        Fail("cannot show " + folder + " anew: " + std::strerror(errno));
    const std::string original = "/proc/self/fd/" + std::to_string(kept);
    if (mkdir(through.c_str(), 0755) != 0 || chmod(through.c_str(), 0755) != 0 ||
        mount(original.c_str(), through.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
        Fail("cannot bind " + through + " back: " + std::strerror(errno));
    close(kept);
}

} // namespace

void ShowTreeToEveryUser(const std::string &tree, int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return;
    char real[PATH_MAX];
    if (!realpath(tree.c_str(), real))
        Fail("cannot find " + tree + ": " + std::strerror(errno));
    // Only root runs programs as other users; anyone else runs them as
    // themselves, who may enter their own folders.
    const auto closed = ClosedOnTheWay(real);
    if (closed.empty() || geteuid() != 0)
        return;
    if (unshare(CLONE_NEWNS) != 0)
        Fail(std::string(real) +
             " lies in a folder others may not enter, and the test program "
             "has no mount namespace of its own to open the way (needs root): " +
             std::strerror(errno));
    // Nothing done here reaches the machine's own mounts.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        Fail(std::string("cannot keep its mounts to itself: ") + std::strerror(errno));
    for (const auto &[folder, child] : closed)
        ShowOnlyTheWay(folder, child);
}
