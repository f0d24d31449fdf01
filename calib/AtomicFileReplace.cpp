#include "AtomicFileReplace.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixed buffers rather than std::string keep the programs free of the C++
// library, whose loading alone costs a noticeable part of start-up.
struct PathBuffer {
    char text[PATH_MAX];
};

bool Copy(PathBuffer &into, const char *from) {
    return std::snprintf(into.text, sizeof into.text, "%s", from) < int(sizeof into.text);
}

// The directory part of `path`, "." when it has none.
PathBuffer DirectoryOf(const char *path) {
    PathBuffer directory;
    const char *slash = std::strrchr(path, '/');
    if (!slash)
        Copy(directory, ".");
    else if (slash == path)
        Copy(directory, "/");
    else
        std::snprintf(directory.text, sizeof directory.text, "%.*s", int(slash - path), path);
    return directory;
}

// Follows symbolic links by hand rather than with realpath() so that a link
// to a file that does not exist yet still leads to where that file belongs.
bool FollowLinks(const char *path, PathBuffer &target) {
    if (!Copy(target, path))
        return false;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(target.text, &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        char link[PATH_MAX];
        ssize_t length = readlink(target.text, link, sizeof link - 1);
        if (length < 0)
            return true;
        link[length] = '\0';
        if (link[0] == '/') {
            if (!Copy(target, link))
                return false;
        } else {
            PathBuffer directory = DirectoryOf(target.text);
            if (std::snprintf(target.text, sizeof target.text, "%s/%s", directory.text, link) >=
                int(sizeof target.text))
                return false;
        }
    }
    return true;
}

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

} // namespace

int ReplaceFileAtomically(const char *path, const char *text, std::size_t length) {
    // A file-size limit must show up as a failed write, not end the process
    // half-way.
    signal(SIGXFSZ, SIG_IGN);

    PathBuffer target;
    PathBuffer temporary;
    if (!FollowLinks(path, target) ||
        std::snprintf(temporary.text, sizeof temporary.text, "%s.XXXXXX", target.text) >=
            int(sizeof temporary.text))
        return ENAMETOOLONG;

    mode_t mode = 0644;
    struct stat old;
    bool hadOld = stat(target.text, &old) == 0;
    if (hadOld)
        mode = old.st_mode & 07777;

    int fd = mkstemp(temporary.text);
    if (fd < 0)
        return errno;

    int error = 0;
    if (fchmod(fd, mode) != 0 || !WriteAll(fd, text, length) || fsync(fd) != 0)
        error = errno;
    if (!error && hadOld && fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM)
        error = errno;
    if (close(fd) != 0 && !error)
        error = errno;
    if (!error && rename(temporary.text, target.text) != 0)
        error = errno;
    if (error) {
        unlink(temporary.text);
        return error;
    }

    // Make the rename itself survive a power cut; the data is already safe.
    int dirFd = open(DirectoryOf(target.text).text, O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return 0;
}
