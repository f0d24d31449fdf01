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
