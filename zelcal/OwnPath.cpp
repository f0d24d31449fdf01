/*
 * Derives file paths from the running executable, so that the programs installed with it are found
 * wherever its folder lies. The root part is the one named at build time, else the one at a fixed
 * relative place, else the one beside this program.
 */
#include "OwnPath.h"

// What pkexec runs as the part that runs as root, where not the one
// installed beside zelcal: the tests' stand-in.
#ifndef ZELCAL_HELPER
#define ZELCAL_HELPER ""
#endif
#ifndef ZELCAL_ROOT_PART_FROM_BIN
#error "ZELCAL_ROOT_PART_FROM_BIN must say where the root part is from zelcal's folder"
#endif

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

PathBuffer OwnPath() {
    PathBuffer path;
    // readlink ends nothing with a null: one byte is kept for it, and a failure (-1) gives an
    // empty path.
    const ssize_t length = readlink("/proc/self/exe", path.text, sizeof path.text - 1);
    path.text[length > 0 ? length : 0] = '\0';
    return path;
}

PathBuffer BesideOwnPath(const char *name) {
    PathBuffer path = OwnPath();
    char *slash = std::strrchr(path.text, '/');
    // For "/usr/bin/zelcal" this is 8, so "/zelcalpu" written there gives "/usr/bin/zelcalpu".
    const std::size_t folder = slash ? static_cast<std::size_t>(slash - path.text) : 0;
    std::snprintf(path.text + folder, sizeof path.text - folder, "/%s", name);
    return path;
}

PathBuffer RootPartPath() {
    PathBuffer path;
    if (*ZELCAL_HELPER) {
        std::snprintf(path.text, sizeof path.text, "%s", ZELCAL_HELPER);
        return path;
    }
    PathBuffer own = OwnPath();
    char *slash = std::strrchr(own.text, '/');
    if (slash)
        *slash = '\0';
    char relative[PATH_MAX + 64];
    std::snprintf(relative, sizeof relative, "%s/%s", own.text, ZELCAL_ROOT_PART_FROM_BIN);
    // In a build folder, beside zelcal.
    if (!realpath(relative, path.text))
        path = BesideOwnPath("zelcal-root-part");
    return path;
}
