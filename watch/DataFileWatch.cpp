#include "DataFileWatch.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Not IN_MODIFY: a file is read once whoever writes it has closed it, never
// half written. A file created counts only where it is whole once there.
constexpr unsigned Changes = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB |
                             IN_CREATE | IN_DELETE_SELF | IN_MOVE_SELF;

// The kernel's own limit on the links one lookup follows.
constexpr int MaxLinks = 40;

void AddStep(DataFileWatch &watch, const char *directory, const char *name, std::size_t length) {
    if (watch.count == int(sizeof watch.steps / sizeof watch.steps[0]) ||
        length >= sizeof watch.steps[0].name)
        return;
    DataFileWatch::Step &step = watch.steps[watch.count];
    step.wd = inotify_add_watch(watch.fd, directory, Changes);
    if (step.wd < 0)
        return;
    std::memcpy(step.name, name, length);
    step.name[length] = '\0';
    ++watch.count;
}

// Walks the way to the data file as the kernel would, component by
// component, following every link, and watches each folder for the name
// looked up in it. Stops at the first name that is not there: its folder is
// watched for it to come.
void Walk(DataFileWatch &watch) {
    char way[2 * PATH_MAX];
    std::snprintf(way, sizeof way, "%s", watch.path.text);
    char directory[PATH_MAX];
    std::snprintf(directory, sizeof directory, "%s", way[0] == '/' ? "/" : ".");
    int links = 0;
    char *rest = way;
    while (*rest) {
        while (*rest == '/')
            ++rest;
        if (!*rest)
            break;
        char *end = std::strchr(rest, '/');
        std::size_t length = end ? std::size_t(end - rest) : std::strlen(rest);
        const bool final = !end || !end[std::strspn(end, "/")];
        if (length == 1 && rest[0] == '.') {
            rest += length;
            continue;
        }
        // A way longer than the kernel would take ends here.
        char here[PATH_MAX];
        if (std::snprintf(here, sizeof here, "%s%s%.*s", directory,
                          std::strcmp(directory, "/") == 0 ? "" : "/", int(length),
                          rest) >= int(sizeof here))
            return;
        if (length == 2 && rest[0] == '.' && rest[1] == '.') {
            std::memcpy(directory, here, sizeof directory);
            rest += length;
            continue;
        }
        AddStep(watch, directory, rest, length);
        struct stat info;
        const bool there = lstat(here, &info) == 0;
        if (there && S_ISLNK(info.st_mode)) {
            char target[PATH_MAX];
            ssize_t got = readlink(here, target, sizeof target - 1);
            if (got < 0 || ++links > MaxLinks)
                return;
            target[got] = '\0';
            // The link's target takes its place on the way.
            char next[2 * PATH_MAX];
            if (std::snprintf(next, sizeof next, "%s%s", target, end ? end : "") >=
                int(sizeof next))
                return;
            std::memcpy(way, next, sizeof way);
            rest = way;
            if (target[0] == '/')
                std::snprintf(directory, sizeof directory, "/");
            continue;
        }
        if (final) {
            watch.last = watch.count - 1;
            std::memcpy(watch.file.text, here, sizeof watch.file.text);
            return;
        }
        if (!there || !S_ISDIR(info.st_mode))
            return;
        std::memcpy(directory, here, sizeof directory);
        rest += length;
    }
}

void Rewatch(DataFileWatch &watch) {
    for (int i = 0; i < watch.count; ++i)
        inotify_rm_watch(watch.fd, watch.steps[i].wd);
    watch.count = 0;
    watch.last = -1;
    Walk(watch);
}

// Whether a file that just came is whole.
bool WholeOnceCreated(const char *file) {
    struct stat info;
    if (lstat(file, &info) != 0)
        return true; // gone again: that is a change too
    if (!S_ISREG(info.st_mode))
        return true;
    // A file linked in (ln) is whole, and one written before it was linked
    // (its content older than its link) too; one just created is not yet.
    return info.st_nlink > 1 || info.st_mtim.tv_sec < info.st_ctim.tv_sec ||
           (info.st_mtim.tv_sec == info.st_ctim.tv_sec &&
            info.st_mtim.tv_nsec < info.st_ctim.tv_nsec);
}

// Whether the event changes the way or the data file.
bool Concerns(const DataFileWatch &watch, const inotify_event &event) {
    if (event.mask & IN_Q_OVERFLOW)
        return true;
    for (int i = 0; i < watch.count; ++i) {
        const DataFileWatch::Step &step = watch.steps[i];
        if (event.wd != step.wd)
            continue;
        // A folder on the way removed or moved: the way is another now.
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
            return true;
        if (event.len == 0 || std::strcmp(event.name, step.name) != 0)
            continue;
        if (i != watch.last || !(event.mask & IN_CREATE))
            return true;
        // The data file itself, created: heard of once it is whole.
        if (WholeOnceCreated(watch.file.text))
            return true;
    }
    return false;
}

} // namespace

bool StartDataFileWatch(DataFileWatch &watch, const char *path) {
    std::snprintf(watch.path.text, sizeof watch.path.text, "%s", path);
    watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch.fd < 0)
        return false;
    Rewatch(watch);
    if (watch.count == 0) {
        errno = errno ? errno : ENOENT;
        return false;
    }
    return true;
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
            changed = changed || Concerns(watch, *event);
            at += sizeof(inotify_event) + event->len;
        }
    }
    if (changed)
        Rewatch(watch);
    return changed;
}
