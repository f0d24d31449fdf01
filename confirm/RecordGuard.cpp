#include "RecordGuard.h"

#include "state/CheckLock.h"
#include "state/StateFolder.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Too large for the guard's stack, and at file scope: a static within the
// function would bring in the C++ runtime's guard.
PendingCalibration guarded;

} // namespace

int GuardRecords(const PanelProfile &profile, int lock,
                 void (*putBack)(const PanelProfile &profile, const PendingCalibration &pending)) {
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
    if (lock >= 0)
        close(lock);
    setsid();
    prctl(PR_SET_NAME, "zelcal-guard", 0, 0, 0);
    const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd <= 2; ++fd)
        dup2(quiet, fd);
    signal(SIGTERM, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    char byte;
    while (read(pipes[0], &byte, 1) < 0 && errno == EINTR) {
    }
    const int held = LockCalibration(profile.programName, true);
    if (held >= 0 && ReadPendingCalibration(profile.programName, guarded) == 0)
        putBack(profile, guarded);
    _exit(0);
}
