#include "LinkFollowing.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

namespace {

// Moves `target`, a link, to where it leads: EAGAIN once moved, to look
// again; 0 where the link cannot be read (it is taken as it stands).
int StepAlongLink(PathBuffer &target) {
    char link[PATH_MAX];
    ssize_t length = readlink(target.text, link, sizeof link - 1);
    if (length < 0)
        return 0;
    link[length] = '\0';
    if (link[0] == '/')
        return Copy(target, link) ? EAGAIN : ENAMETOOLONG;
    PathBuffer directory = DirectoryOf(target.text);
    if (std::snprintf(target.text, sizeof target.text, "%s/%s", directory.text, link) >=
        int(sizeof target.text))
        return ENAMETOOLONG;
    return EAGAIN;
}

} // namespace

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
        const int stepped = StepAlongLink(target);
        if (stepped != EAGAIN)
            return stepped;
    }
}

namespace {

// Whether no one but root may change what is in the folder `folder` and in
// each folder above it, as written and where its links lead. Where not, the
// first one that others may change.
bool EachFolderRoots(const char *folder, PathBuffer &unsafe) {
    PathBuffer way;
    if (!Copy(way, folder))
        return false;
    for (;;) {
        struct stat info;
        // A folder that is not there yet is made by root in a folder of its
        // own, which is checked next.
        if (stat(way.text, &info) == 0 &&
            (info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)))) {
            Copy(unsafe, way.text);
            return false;
        }
        if (std::strcmp(way.text, "/") == 0 || std::strcmp(way.text, ".") == 0)
            return true;
        way = DirectoryOf(way.text);
    }
}

bool OnlyRootChanges(const char *folder, PathBuffer &unsafe) {
    if (!EachFolderRoots(folder, unsafe))
        return false;
    // Where a link among them leads, and the folders above that.
    PathBuffer deepest;
    if (!Copy(deepest, folder))
        return false;
    char real[PATH_MAX];
    while (!realpath(deepest.text, real)) {
        if (std::strcmp(deepest.text, "/") == 0 || std::strcmp(deepest.text, ".") == 0)
            return true;
        deepest = DirectoryOf(deepest.text);
    }
    return EachFolderRoots(real, unsafe);
}

} // namespace

int FollowLinksAsRoot(const char *path, PathBuffer &target, PathBuffer &unsafe) {
    unsafe.text[0] = '\0';
    if (geteuid() != 0)
        return FollowLinks(path, target);
    if (!Copy(target, path))
        return ENAMETOOLONG;
    for (int followed = 0;; ++followed) {
        if (!OnlyRootChanges(DirectoryOf(target.text).text, unsafe))
            return EPERM;
        struct stat info;
        if (lstat(target.text, &info) != 0 || !S_ISLNK(info.st_mode))
            return 0;
        if (info.st_uid != 0) {
            Copy(unsafe, target.text);
            return EPERM;
        }
        if (followed == MaxLinks)
            return ELOOP;
        const int stepped = StepAlongLink(target);
        if (stepped != EAGAIN)
            return stepped;
    }
}

int FolderOnlyRootChanges(const char *path, PathBuffer &unsafe) {
    unsafe.text[0] = '\0';
    if (geteuid() != 0)
        return 0;
    return OnlyRootChanges(DirectoryOf(path).text, unsafe) ? 0 : EPERM;
}
