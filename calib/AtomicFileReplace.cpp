#include "AtomicFileReplace.h"

#include "LinkFollowing.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

// What mkstemp() adds to a name: a dot and six letters or digits.
bool IsTemporaryOf(const char *entry, const char *base, std::size_t baseLength) {
    if (std::strncmp(entry, base, baseLength) != 0 || entry[baseLength] != '.')
        return false;
    const char *suffix = entry + baseLength + 1;
    if (std::strlen(suffix) != 6)
        return false;
    for (const char *c = suffix; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

// Removes the temporary files an earlier replacement of `path` left when it
// was killed before it could: its own, that is of this user, in this folder,
// and held by no writer, which holds its own locked until it is renamed.
void RemoveLeftovers(const char *path) {
    const PathBuffer folder = DirectoryOf(path);
    const char *slash = std::strrchr(path, '/');
    const char *base = slash ? slash + 1 : path;
    const std::size_t baseLength = std::strlen(base);
    int dirFd = open(folder.text, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR *entries = fdopendir(dirFd);
    if (!entries) {
        close(dirFd);
        return;
    }
    while (const dirent *entry = readdir(entries)) {
        if (!IsTemporaryOf(entry->d_name, base, baseLength))
            continue;
        int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened, named;
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            unlinkat(dirFd, entry->d_name, 0);
        close(fd);
    }
    closedir(entries);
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

    RemoveLeftovers(path);
    sigset_t deferred = DeferrableSignals();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &deferred, &before);
    int fd = mkstemp(temporary.text);
    int error = fd < 0 ? errno : 0;
    // Held until it is renamed or removed: a later writer takes a temporary
    // file nobody holds for a leftover of one that was killed.
    if (fd >= 0 && flock(fd, LOCK_EX) != 0)
        error = errno;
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
