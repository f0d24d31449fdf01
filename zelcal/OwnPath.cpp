/*
 * Finds the running program through /proc/self/exe, and its neighbours by replacing what follows
 * the folder in that path.
 */
#include "OwnPath.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

PathBuffer OwnPath() {
    PathBuffer path;
    const ssize_t length = readlink("/proc/self/exe", path.text, sizeof path.text - 1);
    // readlink writes no terminator, hence the byte held back above; a failure gives an empty
    // path.
    path.text[length > 0 ? length : 0] = '\0';
    return path;
}

PathBuffer BesideOwnPath(const char *name) {
    PathBuffer path = OwnPath();
    char *slash = std::strrchr(path.text, '/');
    const std::size_t folder = slash ? static_cast<std::size_t>(slash - path.text) : 0;
    std::snprintf(path.text + folder, sizeof path.text - folder, "/%s", name);
    return path;
}
