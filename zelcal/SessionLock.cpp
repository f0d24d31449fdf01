#include "SessionLock.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether `path` is a folder of this user's that no one else may write
// into, where no one else could put a file of the lock's name first.
bool OwnFolder(const char *path) {
    struct stat info;
    return lstat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           !(info.st_mode & (S_IWGRP | S_IWOTH));
}

// Where the lock goes: the session's runtime folder, the user's own one in
// /run/user where the session names none, else the user's cache folder,
// made where it is not there. Never a folder others may write, such as
// /tmp, where another user could hold a lock of the same name first.
bool LockFolder(char *folder, std::size_t size) {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        std::snprintf(folder, size, "%s", runtime);
        return true;
    }
    std::snprintf(folder, size, "/run/user/%u", static_cast<unsigned>(getuid()));
    if (OwnFolder(folder))
        return true;
    const char *home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd *user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/')
        return false;
    std::snprintf(folder, size, "%s/.cache", home);
    if (mkdir(folder, 0700) != 0 && errno != EEXIST)
        return false;
    return OwnFolder(folder);
}

} // namespace

int TakeSessionLock() {
    char folder[PATH_MAX - 16];
    if (!LockFolder(folder, sizeof folder)) {
        errno = EACCES;
        return -1;
    }
    char path[PATH_MAX];
    std::snprintf(path, sizeof path, "%s/zelcal.lock", folder);
    // Never through a link, nor another user's file.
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
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}
