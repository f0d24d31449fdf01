#include "DataFileRead.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file at `path` itself, not a link in its place. Non-blocking, so that
// a FIFO in the file's place cannot hold the run (and
// the full-screen window) forever; its type is checked on what was opened,
// so nothing can be swapped in between the check and the read.
DataFileRead ReadDataFile(const char *path) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {0, std::nullopt};
        int error = errno;
        // A socket cannot be opened at all; say what it is rather than ENXIO.
        struct stat info;
        if (stat(path, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            error = NotARegularFile;
        return {error, std::nullopt};
    }
    struct stat info;
    int error = 0;
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = NotARegularFile;
    if (error) {
        close(fd);
        return {error, std::nullopt};
    }
    std::FILE *file = fdopen(fd, "r");
    if (!file) {
        error = errno;
        close(fd);
        return {error, std::nullopt};
    }
    errno = 0;
    DataFileRead read{0, ParseCalibData(file)};
    if (std::ferror(file))
        read = {errno ? errno : EIO, std::nullopt};
    std::fclose(file);
    return read;
}

} // namespace

DataFileRead ReadDataFileBehindLinks(const char *path, PathBuffer &target) {
    if (int error = FollowLinks(path, target))
        return {error, std::nullopt};
    return ReadDataFile(target.text);
}

const char *DataFileErrorText(int error) {
    return error == NotARegularFile ? "not a regular file" : std::strerror(error);
}
