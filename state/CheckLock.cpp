#include "CheckLock.h"

#include "StateFolder.h"
#include "calib/LinkFollowing.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ZELCAL_STATEDIR
#error "ZELCAL_STATEDIR must name the folder of the check's records"
#endif

namespace {

// The folder of the locks as it must be: a folder, not a link, root's or
// this user's, that no one else may enter. 0 or an errno.
int PrivateFolder(const char *path) {
    struct stat info;
    if (lstat(path, &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    if ((info.st_uid != 0 && info.st_uid != geteuid()) || (info.st_mode & 077))
        return EPERM;
    return 0;
}

PathBuffer LockFolderPath() {
    PathBuffer path;
    std::snprintf(path.text, sizeof path.text, "%s/locks", ZELCAL_STATEDIR);
    return path;
}

PathBuffer LockPath(const char *program) {
    PathBuffer path;
    std::snprintf(path.text, sizeof path.text, "%s/locks/%s.lock", ZELCAL_STATEDIR, program);
    return path;
}

} // namespace

int LockCalibration(const char *program, bool wait) {
    if (mkdir(ZELCAL_STATEDIR, 0755) != 0 && errno != EEXIST)
        return -1;
    if (int error = SafeStateFolder()) {
        errno = error;
        return -1;
    }
    // The locks are in a folder no one else may enter: a lock anyone could
    // open, anyone could hold, read-only as it may be, and with it stop
    // every check and watcher.
    if (mkdir(LockFolderPath().text, 0700) != 0 && errno != EEXIST)
        return -1;
    if (int error = PrivateFolder(LockFolderPath().text)) {
        errno = error;
        return -1;
    }
    int fd = open(LockPath(program).text, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    int locked;
    while ((locked = flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool CheckRunning(const char *program) {
    // Told by the record, which any user may read, rather than the lock,
    // which only root may take.
    PendingCalibration pending;
    return ReadPendingCalibration(program, pending) == 0 && ProcessStillThere(pending.holder);
}

int CheckEndFd(const char *program) {
    PendingCalibration pending;
    if (ReadPendingCalibration(program, pending) != 0)
        return -1;
    return ProcessEndFd(pending.holder);
}
