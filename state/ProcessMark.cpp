#include "ProcessMark.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Field 22 of /proc/PID/stat, and field 3, its state ('Z' once it has
// ended, before its parent has taken its status); false where it cannot be
// read.
bool StartOf(int pid, unsigned long long &started, char &state) {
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
    if (!at || !at[1] || !at[2])
        return false;
    state = at[2];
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
    char state;
    StartOf(mark.pid, mark.started, state);
    return mark;
}

bool ProcessStillThere(const ProcessMark &mark) {
    if (mark.pid <= 0)
        return false;
    unsigned long long started;
    char state;
    // One that has ended is gone, though its parent has yet to reap it.
    if (StartOf(mark.pid, started, state))
        return started == mark.started && state != 'Z' && state != 'X';
    // Hidden, or gone: only the kernel tells which.
    return kill(mark.pid, 0) == 0 || errno == EPERM;
}

int ProcessEndFd(const ProcessMark &mark) {
    if (mark.pid <= 0)
        return -1;
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, mark.pid, 0));
    if (fd < 0)
        return -1;
    // Opened on the pid: where it is another process's by now, the one
    // marked has ended, and a descriptor readable at once says so.
    if (ProcessStillThere(mark))
        return fd;
    close(fd);
    int ended[2];
    if (pipe2(ended, O_CLOEXEC) != 0)
        return -1;
    close(ended[1]);
    return ended[0];
}
