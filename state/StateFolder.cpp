/*
 * Reads, replaces and removes a program's records under ZELCAL_STATEDIR. The calls for pending and
 * confirmed records go through ReadRecord, WriteRecord or RemoveRecord, which run SafeStateFolder
 * before they touch a record, and errors come back as errno values. Turning bytes into a record
 * and back is left to the functions passed or called from here. Writers of a pending record share
 * heldRecord, so two such calls must not overlap.
 */
#include "StateFolder.h"

#include "calib/AtomicFileReplace.h"
#include "calib/LinkFollowing.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

} // namespace

int SafeStateFolder() {
    struct stat info;
    // lstat does not follow a link at the path's end, so a link to a proper folder is seen as a
    // link and ends in ENOTDIR below.
    if (lstat(ZELCAL_STATEDIR, &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    // With root as owner, mode 0755 passes, while 0775 carries the group's write bit and gives
    // EPERM.
    if ((info.st_uid != 0 && info.st_uid != geteuid()) || (info.st_mode & (S_IWGRP | S_IWOTH)))
        return EPERM;
    return 0;
}

namespace {

PathBuffer RecordPath(const char *program, const char *kind) {
    PathBuffer path;
    std::snprintf(path.text, sizeof path.text, "%s/%s.%s", ZELCAL_STATEDIR, program, kind);
    return path;
}

// The whole record, never through a link; 0 or an errno.
int ReadRecord(const char *program, const char *kind, char *&text, std::size_t &length) {
    // Set before the first return, so that callers can free the pointer whatever the result.
    text = nullptr;
    length = 0;
    if (int error = SafeStateFolder())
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
            // `continue` still runs the loop's increment, which would add -1 to the length if
            // `got` were not reset.
            got = 0;
            continue;
        }
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
    }
    close(fd);
    // A full buffer cannot be told from the start of a longer file, so exactly Largest bytes
    // already counts as too large.
    if (!error && length == Largest)
        error = EFBIG;
    return error;
}

template <typename Write> int WriteRecord(const char *program, const char *kind, Write write) {
    if (int error = SafeStateFolder())
        return error;
    char *text = nullptr;
    std::size_t length = 0;
    std::FILE *out = open_memstream(&text, &length);
    if (!out)
        return ENOMEM;
    const bool written = write(out);
    // Closing the stream brings `text` and `length` up to date, so it must come before they are
    // used; the buffer is then freed here.
    std::fclose(out);
    int error = written ? ReplaceFileAtomically(RecordPath(program, kind).text, text, length) : EIO;
    std::free(text);
    return error;
}

int RemoveRecord(const char *program, const char *kind) {
    if (int error = SafeStateFolder())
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
    // Set on the copy: whatever holder the caller passed is replaced, and the caller's own record
    // stays unchanged.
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
