#include "StateFolder.h"

#include "calib/AtomicFileReplace.h"
#include "calib/LinkFollowing.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ZELCAL_STATEDIR
#error "ZELCAL_STATEDIR must name the folder of the check's records"
#endif

namespace {

// The pending record as written, too large for the stack, and at file
// scope: a static within the function would bring in the C++ runtime's
// guard.
PendingCalibration heldRecord;

// The folder as it must be: a folder, not a link, root's or this user's,
// written by no one else. 0 or an errno.
int SafeFolder() {
    struct stat info;
    if (lstat(ZELCAL_STATEDIR, &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    if ((info.st_uid != 0 && info.st_uid != geteuid()) || (info.st_mode & (S_IWGRP | S_IWOTH)))
        return EPERM;
    return 0;
}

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

PathBuffer RecordPath(const char *program, const char *kind) {
    PathBuffer path;
    std::snprintf(path.text, sizeof path.text, "%s/%s.%s", ZELCAL_STATEDIR, program, kind);
    return path;
}

// The whole record, never through a link; 0 or an errno.
int ReadRecord(const char *program, const char *kind, char *&text, std::size_t &length) {
    text = nullptr;
    length = 0;
    if (int error = SafeFolder())
        return error;
    int fd = open(RecordPath(program, kind).text, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Three small files and their names at most.
    constexpr std::size_t Largest = 3 * sizeof(FileBytes::bytes) + 1024;
    text = static_cast<char *>(std::malloc(Largest));
    if (!text)
        std::abort();
    int error = 0;
    for (ssize_t got; length < Largest; length += static_cast<std::size_t>(got)) {
        got = read(fd, text + length, Largest - length);
        if (got < 0 && errno == EINTR) {
            got = 0;
            continue;
        }
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
    }
    close(fd);
    if (!error && length == Largest)
        error = EFBIG;
    return error;
}

template <typename Write> int WriteRecord(const char *program, const char *kind, Write write) {
    if (int error = SafeFolder())
        return error;
    char *text = nullptr;
    std::size_t length = 0;
    std::FILE *out = open_memstream(&text, &length);
    if (!out)
        return ENOMEM;
    const bool written = write(out);
    std::fclose(out);
    int error = written ? ReplaceFileAtomically(RecordPath(program, kind).text, text, length) : EIO;
    std::free(text);
    return error;
}

int RemoveRecord(const char *program, const char *kind) {
    if (int error = SafeFolder())
        return error;
    if (unlink(RecordPath(program, kind).text) != 0)
        return errno;
    // The removal itself survives a power cut.
    int dirFd = open(ZELCAL_STATEDIR, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return 0;
}

} // namespace

const char *StateFolderPath() {
    return ZELCAL_STATEDIR;
}

int LockCalibration(const char *program, bool wait) {
    if (mkdir(ZELCAL_STATEDIR, 0755) != 0 && errno != EEXIST)
        return -1;
    if (int error = SafeFolder()) {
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

int ReadPendingCalibration(const char *program, PendingCalibration &pending) {
    char *text;
    std::size_t length;
    int error = ReadRecord(program, "pending", text, length);
    if (!error && !ReadPendingRecord(text, length, pending))
        error = EINVAL;
    std::free(text);
    return error;
}

int ReadConfirmedData(const char *program, FileBytes &data) {
    char *text;
    std::size_t length;
    int error = ReadRecord(program, "confirmed", text, length);
    if (!error && !ReadConfirmedRecord(text, length, data))
        error = EINVAL;
    std::free(text);
    return error;
}

int WritePendingCalibration(const char *program, const PendingCalibration &pending) {
    // The writer holds the lock: its check runs while it does.
    heldRecord = pending;
    PendingCalibration &held = heldRecord;
    held.holder = OwnProcessMark();
    return WriteRecord(program, "pending",
                       [&](std::FILE *out) { return WritePendingRecord(out, held); });
}

int WriteConfirmedData(const char *program, const FileBytes &data) {
    return WriteRecord(program, "confirmed",
                       [&](std::FILE *out) { return WriteConfirmedRecord(out, data); });
}

int ForgetConfirmedData(const char *program) {
    return RemoveRecord(program, "confirmed");
}

int RemovePendingCalibration(const char *program) {
    return RemoveRecord(program, "pending");
}
