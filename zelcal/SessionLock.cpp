/*
 * Opens one lock file per user, makes sure it is a regular file that this user owns, and takes an
 * flock on it without waiting.
 */
#include "SessionLock.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

int TakeSessionLock() {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    char path[PATH_MAX];
    if (runtime && runtime[0] == '/')
        std::snprintf(path, sizeof path, "%s/zelcal.lock", runtime);
    else
        std::snprintf(path, sizeof path, "/tmp/zelcal-%u.lock", static_cast<unsigned>(getuid()));
    // Never through a link, nor another user's file: in /tmp anyone could
    // have put one there first.
    const int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat status;
    if (fstat(fd, &status) != 0 || status.st_uid != getuid() || !S_ISREG(status.st_mode)) {
        close(fd);
        errno = EPERM;
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close may change errno, by which the caller tells EWOULDBLOCK from other failures.
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    // The descriptor stays open: the lock lasts as long as it does.
    return fd;
}
