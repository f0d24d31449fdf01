/*
 * Turns inotify events on directories into a yes or no about one data file. StartDataFileWatch
 * opens a non-blocking descriptor, and Rewatch puts slot 0 on the path and, where a link leads
 * elsewhere, slot 1 on its target. DataFileChanged then drains the descriptor, has Concerns test
 * the events against both slots, and rebuilds the watches after a hit. The start must come first,
 * as it sets the path and descriptor that the rest read.
 */
#include "DataFileWatch.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Not IN_MODIFY: a file is read once whoever writes it has closed it, never
// half written. A file created counts only where it is a symbolic link,
// which is whole once made.
constexpr unsigned Changes =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB | IN_CREATE;

const char *BaseName(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Watches the directory of `path` for changes of its last component.
bool Watch(DataFileWatch &watch, int slot, const char *path) {
    std::snprintf(watch.files[slot].text, sizeof watch.files[slot].text, "%s", path);
    watch.watches[slot] = inotify_add_watch(watch.fd, DirectoryOf(path).text, Changes);
    return watch.watches[slot] >= 0;
}

bool Rewatch(DataFileWatch &watch) {
    for (int &wd : watch.watches) {
        if (wd >= 0)
            inotify_rm_watch(watch.fd, wd);
        wd = -1;
    }
    // The path is watched before its link is read, so a link replaced in between still leaves an
    // event to find.
    bool watched = Watch(watch, 0, watch.path.text);
    PathBuffer target;
    if (FollowLinks(watch.path.text, target) == 0 && std::strcmp(target.text, watch.path.text) != 0)
        watched = Watch(watch, 1, target.text) && watched;
    return watched;
}

bool Concerns(const DataFileWatch &watch, int slot, const inotify_event &event) {
    const char *file = watch.files[slot].text;
    if (event.wd != watch.watches[slot] || event.len == 0 ||
        std::strcmp(event.name, BaseName(file)) != 0)
        return false;
    struct stat info;
    return !(event.mask & IN_CREATE) || (lstat(file, &info) == 0 && S_ISLNK(info.st_mode));
}

} // namespace

bool StartDataFileWatch(DataFileWatch &watch, const char *path) {
    std::snprintf(watch.path.text, sizeof watch.path.text, "%s", path);
    watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return watch.fd >= 0 && Rewatch(watch);
}

bool DataFileChanged(DataFileWatch &watch) {
    bool changed = false;
    alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        ssize_t got = read(watch.fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (char *at = buffer; at < buffer + got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            changed = changed || Concerns(watch, 0, *event) || Concerns(watch, 1, *event);
            at += sizeof(inotify_event) + event->len;
        }
    }
    // Only once the queue is drained. Removing a watch queues an event without a name, which
    // Concerns drops at the next read, so rebuilding does not count as another change.
    if (changed)
        Rewatch(watch);
    return changed;
}
