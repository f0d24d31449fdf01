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
    int fd = open(target, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;
    struct stat info;
    int error = fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
    while (!error) {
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

} // namespace

int ReadDataFileBytes(const char *path, FileBytes &data) {
    PathBuffer target;
    if (int error = FollowLinks(path, target))
        return error;
    return ReadTarget(target.text, data);
}

int RestoreDataFile(const char *path, const FileBytes &previous, const FileBytes &expected) {
    PathBuffer target;
    if (int error = FollowLinks(path, target))
        return error;
    // Read first: never a write over a file the check did not see.
    FileBytes now;
    if (int error = ReadTarget(target.text, now))
        return error;
    if (SameBytes(now, previous))
        return 0;
    if (!SameBytes(now, expected))
        return ESTALE;
    if (previous.present)
        return ReplaceFileAtomically(target.text, previous.bytes, previous.size);
    return unlink(target.text) == 0 ? 0 : errno;
}
