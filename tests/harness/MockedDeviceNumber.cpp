// Loaded, after umockdev's own preload, into the X server and any program
// that opens a mocked input device: umockdev 0.17 answers the device's
// node with a pseudo-terminal but leaves fstat() alone, so the node seems to
// be the terminal (136:N), and libinput, which checks that the node it
// opened is the device udev named, refuses it. This maps such a terminal
// back to the device number the mocked node stands for.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The terminal's major number.
constexpr unsigned PseudoTerminal = 136;

bool ReadLink(const char *path, char (&into)[PATH_MAX]) {
    ssize_t length = readlink(path, into, sizeof into - 1);
    if (length < 0)
        return false;
    into[length] = '\0';
    return true;
}

// umockdev keeps, in $UMOCKDEV_DIR/dev/.node/, one link for each mocked node
// ("input_event20" -> "13:84"), and in $UMOCKDEV_DIR/dev/ the node itself as
// a link to the terminal it is answered by.
void MockedNumber(int fd, struct stat *info) {
    const char *root = std::getenv("UMOCKDEV_DIR");
    if (!root || !S_ISCHR(info->st_mode) || major(info->st_rdev) != PseudoTerminal)
        return;
    char path[PATH_MAX], terminal[PATH_MAX], link[PATH_MAX];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (!ReadLink(path, terminal))
        return;
    std::snprintf(path, sizeof path, "%s/dev/.node", root);
    DIR *nodes = opendir(path);
    if (!nodes)
        return;
    while (const dirent *entry = readdir(nodes)) {
        if (entry->d_name[0] == '.')
            continue;
        char node[NAME_MAX + 1];
        std::snprintf(node, sizeof node, "%s", entry->d_name);
        for (char *c = node; *c; ++c)
            if (*c == '_')
                *c = '/';
        std::snprintf(path, sizeof path, "%s/dev/%s", root, node);
        if (!ReadLink(path, link) || std::strcmp(link, terminal) != 0)
            continue;
        std::snprintf(path, sizeof path, "%s/dev/.node/%s", root, entry->d_name);
        unsigned numberMajor, numberMinor;
        if (ReadLink(path, link) && std::sscanf(link, "%u:%u", &numberMajor, &numberMinor) == 2)
            info->st_rdev = makedev(numberMajor, numberMinor);
        break;
    }
    closedir(nodes);
}

} // namespace

extern "C" int fstat(int fd, struct stat *info) {
    using Real = int (*)(int, struct stat *);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fstat"));
    int result = real(fd, info);
    if (result == 0)
        MockedNumber(fd, info);
    return result;
}

extern "C" int fstat64(int fd, struct stat64 *info) {
    using Real = int (*)(int, struct stat64 *);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fstat64"));
    int result = real(fd, info);
    if (result == 0) {
        struct stat plain {};
        plain.st_mode = info->st_mode;
        plain.st_rdev = info->st_rdev;
        MockedNumber(fd, &plain);
        info->st_rdev = plain.st_rdev;
    }
    return result;
}
