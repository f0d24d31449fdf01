#pragma once

#include <climits>

// Fixed buffers rather than std::string keep the programs free of the C++
// library, whose loading alone costs a noticeable part of start-up.
struct PathBuffer {
    char text[PATH_MAX];
};

// The directory part of `path`, "." when it has none.
PathBuffer DirectoryOf(const char *path);

// Where `path` leads once every symbolic link in its last component is
// followed, as the kernel would follow them, up to the kernel's own limit of
// 40 links. A link to a file that does not exist yet still leads to where
// that file belongs. Returns 0, or ELOOP or ENAMETOOLONG.
int FollowLinks(const char *path, PathBuffer &target);

// Where root may write `path`: where FollowLinks leads, but only through
// what no one but root may change, so that nobody can point root's write
// elsewhere: every folder on the way to `path`, to each link followed and
// to the file it leads to is root's and may be written by no one else, and
// each link followed is root's. For anyone but root, FollowLinks itself.
// 0, EPERM with the folder or link at fault in `unsafe`, or FollowLinks's
// errors.
int FollowLinksAsRoot(const char *path, PathBuffer &target, PathBuffer &unsafe);

// For root: whether the folder of `path`, and every folder above it, is
// root's and may be written by no one else, so that a file root writes
// there cannot be swapped or pointed elsewhere by anyone; 0, or EPERM with
// the folder at fault in `unsafe`. For anyone else, 0.
int FolderOnlyRootChanges(const char *path, PathBuffer &unsafe);
