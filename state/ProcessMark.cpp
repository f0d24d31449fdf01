#include "ProcessMark.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Field 22 of /proc/PID/stat; false where it cannot be read.
bool StartOf(int pid, unsigned long long &started) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[1024];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0)
        return false;
    text[got] = '\0';
    // The command's name, in parentheses, may hold spaces: the fields are
    // counted from its closing one, which is field 2.
    const char *at = std::strrchr(text, ')');
    if (!at)
        return false;
    for (int field = 2; field < 22; ++field) {
        at = std::strchr(at + 1, ' ');
        if (!at)
            return false;
    }
    char *end;
    started = std::strtoull(at + 1, &end, 10);
    return end != at + 1;
}

} // namespace

ProcessMark OwnProcessMark() {
    ProcessMark mark;
    mark.pid = static_cast<int>(getpid());
    StartOf(mark.pid, mark.started);
    return mark;
}

bool ProcessStillThere(const ProcessMark &mark) {
    if (mark.pid <= 0)
        return false;
    unsigned long long started;
    if (StartOf(mark.pid, started))
        return started == mark.started;
    // Hidden, or gone: only the kernel tells which.
    return kill(mark.pid, 0) == 0 || errno == EPERM;
}
