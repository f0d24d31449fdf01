#include "AtomicFileReplace.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string DirectoryOf(const std::string &path) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Follows symbolic links by hand rather than with realpath() so that a link
// to a file that does not exist yet still leads to where that file belongs.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        char target[PATH_MAX];
        ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length < 0) return path;
        target[length] = '\0';
        if (target[0] == '/')
            path = target;
        else
            path = DirectoryOf(path) + "/" + target;
    }
    return path;
}

bool WriteAll(int fd, const std::string &text) {
    const char *data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t written = write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

int ReplaceFileAtomically(const std::string &path, const std::string &text) {
    // A file-size limit must show up as a failed write, not end the process
    // half-way.
    signal(SIGXFSZ, SIG_IGN);

    const std::string target = FollowLinks(path);
    const std::string directory = DirectoryOf(target);

    mode_t mode = 0644;
    struct stat old;
    bool hadOld = stat(target.c_str(), &old) == 0;
    if (hadOld) mode = old.st_mode & 07777;

    std::string temporary = target + ".XXXXXX";
    int fd = mkstemp(&temporary[0]);
    if (fd < 0) return errno;

    int error = 0;
    if (fchmod(fd, mode) != 0 || !WriteAll(fd, text) || fsync(fd) != 0) error = errno;
    if (!error && hadOld && fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM)
        error = errno;
    if (close(fd) != 0 && !error) error = errno;
    if (!error && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error) {
        unlink(temporary.c_str());
        return error;
    }

    // Make the rename itself survive a power cut; the data is already safe.
    int dirFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return 0;
}
