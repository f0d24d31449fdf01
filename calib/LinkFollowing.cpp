#include "LinkFollowing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel's MAXSYMLINKS: a chain longer than this, or a loop, is refused
// with ELOOP by open() too, so the reader and the writer agree.
constexpr int MaxLinks = 40;

bool Copy(PathBuffer &into, const char *from) {
    return std::snprintf(into.text, sizeof into.text, "%s", from) < int(sizeof into.text);
}

} // namespace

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

// By hand rather than with realpath(), so that a link to a file that does not
// exist yet still leads somewhere.
int FollowLinks(const char *path, PathBuffer &target) {
    if (!Copy(target, path))
        return ENAMETOOLONG;
    for (int followed = 0;; ++followed) {
        struct stat info;
        if (lstat(target.text, &info) != 0 || !S_ISLNK(info.st_mode))
            return 0;
        if (followed == MaxLinks)
            return ELOOP;
        char link[PATH_MAX];
        ssize_t length = readlink(target.text, link, sizeof link - 1);
        if (length < 0)
            return 0;
        link[length] = '\0';
        if (link[0] == '/') {
            if (!Copy(target, link))
                return ENAMETOOLONG;
        } else {
            PathBuffer directory = DirectoryOf(target.text);
            if (std::snprintf(target.text, sizeof target.text, "%s/%s", directory.text, link) >=
                int(sizeof target.text))
                return ENAMETOOLONG;
        }
    }
}
