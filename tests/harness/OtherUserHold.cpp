/*
 * Forks a child that drops to another user's ids, opens and locks the given paths, and keeps them
 * until the parent lets go. One pipe carries an error number per path back to the parent, in the
 * order of the paths; closing the other pipe ends the child.
 */
#include "OtherUserHold.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

OtherUserHold HoldAsUser(uid_t uid, gid_t gid, const std::vector<std::string> &paths, bool create) {
    OtherUserHold hold;
    int told[2], release[2];
    if (pipe(told) != 0 || pipe(release) != 0)
        std::abort();
    hold.pid = fork();
    if (hold.pid < 0)
        std::abort();
    if (hold.pid == 0) {
        close(told[0]);
        close(release[1]);
        // Groups go first, since after setuid the process may no longer change them.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(125);
        for (const std::string &path : paths) {
            int fd = open(path.c_str(), O_RDWR | (create ? O_CREAT : 0) | O_CLOEXEC, 0600);
            int mode = LOCK_EX;
            if (fd < 0 && (errno == EACCES || errno == EISDIR)) {
                fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
                // A successful open leaves errno alone, so this still sees why the first one
                // failed: EISDIR gives a folder the exclusive lock, EACCES the shared one.
                mode = errno == EISDIR ? LOCK_EX : LOCK_SH;
            }
            const int error = fd < 0 ? errno : 0;
            if (fd >= 0)
                flock(fd, mode | LOCK_NB);
            if (write(told[1], &error, sizeof error) != sizeof error)
                _exit(125);
        }
        char byte;
        while (read(release[0], &byte, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    close(told[1]);
    close(release[0]);
    hold.release = release[1];
    for (std::size_t i = 0; i < paths.size(); ++i) {
        int error = -1;
        // A child that exited early gives a short read, recorded as -1.
        if (read(told[0], &error, sizeof error) != sizeof error)
            error = -1;
        hold.errors.push_back(error);
    }
    close(told[0]);
    return hold;
}

void Release(OtherUserHold &hold) {
    if (hold.release >= 0)
        close(hold.release);
    hold.release = -1;
    if (hold.pid > 0)
        while (waitpid(hold.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    hold.pid = -1;
}
