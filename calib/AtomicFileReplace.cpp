#include "AtomicFileReplace.h"

#include "LinkFollowing.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const char *data, std::size_t left) {
    while (left > 0) {
        ssize_t written = write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Every signal that would end the process but can wait: from the moment the
// temporary file exists until it is renamed or removed, a polite request to
// stop is held back, so it cannot leave the temporary file behind. Signals
// raised by a fault in this process itself are left alone.
sigset_t DeferrableSignals() {
    sigset_t set;
    sigfillset(&set);
    const int faults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS};
    for (int fault : faults)
        sigdelset(&set, fault);
    return set;
}

} // namespace

int ReplaceFileAtomically(const char *path, const char *text, std::size_t length) {
    // A file-size limit must show up as a failed write, not end the process
    // half-way.
    signal(SIGXFSZ, SIG_IGN);

    PathBuffer temporary;
    if (std::snprintf(temporary.text, sizeof temporary.text, "%s.XXXXXX", path) >=
        int(sizeof temporary.text))
        return ENAMETOOLONG;

    mode_t mode = 0644;
    struct stat old;
    bool hadOld = stat(path, &old) == 0;
    if (hadOld)
        mode = old.st_mode & 07777;

    sigset_t deferred = DeferrableSignals();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &deferred, &before);
    int fd = mkstemp(temporary.text);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (fchmod(fd, mode) != 0 || !WriteAll(fd, text, length) || fsync(fd) != 0)
            error = errno;
        if (!error && hadOld && fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM)
            error = errno;
        if (close(fd) != 0 && !error)
            error = errno;
        if (!error && rename(temporary.text, path) != 0)
            error = errno;
        if (error)
            unlink(temporary.text);
    }
    // Whatever was held back takes effect here, with the file whole.
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (error)
        return error;

    // Make the rename itself survive a power cut; the data is already safe.
    int dirFd = open(DirectoryOf(path).text, O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return 0;
}

int ReplaceableError(const char *path) {
    // The new file is made in the folder and renamed over the old one: the
    // folder is what must be writable, by the effective user.
    if (faccessat(AT_FDCWD, DirectoryOf(path).text, W_OK | X_OK, AT_EACCESS) != 0)
        return errno;
    return 0;
}
