#include "DataFileBytes.h"

#include "calib/AtomicFileReplace.h"
#include "calib/LinkFollowing.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int ReadTarget(const char *target, FileBytes &data) {
    data.present = false;
    data.size = 0;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before fstat could refuse it.
    int fd = open(target, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;
    struct stat info;
    int error = fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
    while (!error) {
        // Only a read of 0 proves the end, so a full buffer counts as too large: 16383 bytes is
        // the most accepted.
        if (data.size == sizeof data.bytes) {
            error = EFBIG;
            break;
        }
        ssize_t got = read(fd, data.bytes + data.size, sizeof data.bytes - data.size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
        data.size += static_cast<std::size_t>(got);
    }
    close(fd);
    data.present = !error;
    return error;
}

int WriteInPlace(const char *target, const FileBytes &data) {
    const int fd = open(target, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    std::size_t done = 0;
    int error = 0;
    while (!error && done < data.size) {
        const ssize_t wrote = write(fd, data.bytes + done, data.size - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            error = wrote < 0 ? errno : EIO;
        else
            done += static_cast<std::size_t>(wrote);
    }
    if (!error && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    return error;
}

} // namespace

int ReadDataFileBytes(const char *path, FileBytes &data) {
    PathBuffer target;
    if (int error = FollowLinks(path, target))
        return error;
    return ReadTarget(target.text, data);
}

int RestoreDataFile(const char *path, const FileBytes &previous, const FileBytes &expected) {
    // A file that holds the previous bytes already (the check wrote none,
    // its writing refused) needs no write, and so no way to it that root
    // alone may change: nothing is left to put back.
    FileBytes now;
    if (ReadDataFileBytes(path, now) == 0 && SameBytes(now, previous))
        return 0;
    PathBuffer target, unsafe;
    if (int error = FollowLinksAsRoot(path, target, unsafe))
        return error;
    // Read first: never a write over a file the check did not see.
    if (int error = ReadTarget(target.text, now))
        return error;
    if (SameBytes(now, previous))
        return 0;
    if (!SameBytes(now, expected))
        return ESTALE;
    if (!previous.present)
        return unlink(target.text) == 0 ? 0 : errno;
    const int error = ReplaceFileAtomically(target.text, previous.bytes, previous.size);
    // With its folder full, no new copy can be made beside it: the file is
    // written over in place, where its own blocks, freed as it is emptied,
    // take the previous bytes (a data file is a few dozen). Cut short by a
    // crash, it is put back again from the record, which stays until then.
    if (error == ENOSPC || error == EDQUOT)
        return WriteInPlace(target.text, previous);
    return error;
}
