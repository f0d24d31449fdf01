/*
 * Gathers the watcher's command line as a null-ended list of words, has it formatted as a desktop
 * entry, then makes the autostart folder and puts the file in place. Folders are made only once
 * the text is complete, so a formatting failure leaves the disk as it was.
 */
#include "WatcherAutostart.h"

#include "DesktopEntryText.h"
#include "OwnPath.h"
#include "calib/AtomicFileReplace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// Makes the folder and those above it that are missing, for this user
// alone (mode 0700), as XDG base directories are made.
int MakeFolders(char *path) {
    // Cuts the path at each slash in turn: for /home/u/.config it makes /home, /home/u and then,
    // with no slash left, the whole. Starting at path + 1 skips the root's own slash.
    for (char *slash = std::strchr(path + 1, '/');; slash = std::strchr(slash + 1, '/')) {
        if (slash)
            *slash = '\0';
        const int made = mkdir(path, 0700);
        const int error = errno;
        if (slash)
            *slash = '/';
        if (made != 0 && error != EEXIST)
            return error;
        if (!slash)
            return 0;
    }
}

} // namespace

int WriteWatcherAutostart(const ApplyOptions &options, char *path, std::size_t size) {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    char folder[PATH_MAX];
    if (config && config[0] == '/')
        std::snprintf(folder, sizeof folder, "%s/autostart", config);
    else if (home && home[0] == '/')
        std::snprintf(folder, sizeof folder, "%s/.config/autostart", home);
    else
        return ENOENT;
    std::snprintf(path, size, "%s/zelcal-apply-watch.desktop", folder);

    // At most seven words and the null go in, with both --device and --output given.
    const char *words[10];
    int count = 0;
    const PathBuffer command = BesideOwnPath("zelcal-apply");
    words[count++] = command.text;
    words[count++] = "--watch";
    if (options.device) {
        words[count++] = "--device";
        words[count++] = options.device;
    }
    if (options.output) {
        words[count++] = "--output";
        words[count++] = options.output;
    }
    words[count++] = options.profile->programName;
    words[count] = nullptr;
    char text[4096];
    if (!FormatWatcherEntry(words, text, sizeof text))
        return EINVAL;
    if (int error = MakeFolders(folder))
        return error;
    return ReplaceFileAtomically(path, text, std::strlen(text));
}
