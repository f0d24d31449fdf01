#include "CheckGuard.h"

#include "PreviousCalibration.h"
#include "state/CheckLock.h"
#include "state/StateFolder.h"

#include <X11/Xlib.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

int GuardCheck(const ApplyOptions &options, int lock) {
    int pipes[2];
    if (pipe2(pipes, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipes[0]);
        close(pipes[1]);
        return -1;
    }
    if (pid > 0) {
        close(pipes[0]);
        return pipes[1];
    }
    // The guard: no lock, no terminal, no session's signal of the check's.
    close(pipes[1]);
    close(lock);
    setsid();
    const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd <= 2; ++fd)
        dup2(quiet, fd);
    signal(SIGTERM, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    char byte;
    while (read(pipes[0], &byte, 1) < 0 && errno == EINTR) {
    }
    const int held = LockCalibration(options.profile->programName, true);
    PendingCalibration pending;
    if (held >= 0 && ReadPendingCalibration(options.profile->programName, pending) == 0) {
        char said[4096];
        PutPreviousBack(XOpenDisplay(nullptr), options, pending, said, sizeof said);
    }
    _exit(0);
}
