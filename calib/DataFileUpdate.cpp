#include "DataFileUpdate.h"

#include "AtomicFileReplace.h"
#include "DataFileText.h"
#include "LinkFollowing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct DataFileRead {
    int error; // 0 when the file was read, or was not there at all
    std::optional<CalibData> calibData;
};

// Non-blocking, so that a FIFO in the file's place cannot hold the run (and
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

DataFileUpdateResult UpdateDataFile(const PanelProfile &profile, const char *path, int W, int H,
                                    int minx, int maxx, int miny, int maxy) {
    // Read and replace the same file: the one at the end of any links.
    PathBuffer target;
    if (int error = FollowLinks(path, target))
        return {CalibOutcome::ReadFailed, error};

    DataFileRead read = ReadDataFile(target.text);
    if (read.error)
        return {CalibOutcome::ReadFailed, read.error};
    const std::optional<CalibData> &calibData = read.calibData;
    if (calibData && (*calibData)[4] == 1)
        return {CalibOutcome::LeftAsFlagged, 0};

    CalibrationRange current{};
    if (calibData)
        current = {(*calibData)[0], (*calibData)[1], (*calibData)[2], (*calibData)[3]};
    CalibrationRange range =
        ComputeCalibration(profile, W, H, minx, maxx, miny, maxy, calibData ? &current : nullptr);
    // A driver would divide by this range; and with the flag 1 written, no
    // later run could mend it.
    if (range.minx == range.maxx || range.miny == range.maxy)
        return {CalibOutcome::EmptyRange, 0};

    char text[CalibTextSize];
    std::size_t length = FormatCalibData(range, text);
    int error = ReplaceFileAtomically(target.text, text, length);
    if (error)
        return {CalibOutcome::WriteFailed, error};
    return {CalibOutcome::Written, 0};
}

const char *DataFileErrorText(int error) {
    return error == NotARegularFile ? "not a regular file" : std::strerror(error);
}
