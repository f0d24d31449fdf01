#include "DataFileRead.h"
#include "text/Translation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file at `path` itself, not a link in its place, opened to be read:
// 0 with no file where it is not there. Non-blocking, so that a FIFO in the
// file's place cannot hold the run (and the full-screen window) forever; its
// type is checked on what was opened, so nothing can be swapped in between
// the check and the read.
std::FILE *OpenDataFile(const char *path, int &error) {
    error = 0;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return nullptr;
        error = errno;
        // A socket cannot be opened at all; say what it is rather than ENXIO.
        struct stat info;
        if (stat(path, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            error = NotARegularFile;
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = NotARegularFile;
    std::FILE *file = error ? nullptr : fdopen(fd, "r");
    if (!file) {
        if (!error)
            error = errno;
        close(fd);
    }
    return file;
}

DataFileRead ReadDataFile(const char *path) {
    int error;
    std::FILE *file = OpenDataFile(path, error);
    if (!file)
        return {error, std::nullopt};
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

MapFileRead ReadMapFileBehindLinks(const char *path, PathBuffer &target) {
    MapFileRead read{FollowLinks(path, target), false, {}};
    if (read.error)
        return read;
    std::FILE *file = OpenDataFile(target.text, read.error);
    if (!file)
        return read;
    read.present = true;
    char text[MapTextSize * 2];
    errno = 0;
    const std::size_t length = std::fread(text, 1, sizeof text, file);
    if (std::ferror(file))
        read.error = errno ? errno : EIO;
    std::fclose(file);
    if (read.error)
        return read;
    const std::optional<MapNumbers> map =
        length < sizeof text ? ParseMapText(text, length) : std::nullopt;
    if (!map)
        read.error = EINVAL;
    else
        read.map = *map;
    return read;
}

const char *DataFileErrorText(int error) {
    return error == NotARegularFile ? _("not a regular file") : std::strerror(error);
}
