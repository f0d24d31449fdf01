/*
 * Forks a child that blocks on a pipe whose write end the caller keeps. One byte means the caller
 * released it; end of file means the caller is gone.
 */
#include "GuardProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

int StartGuard(int closeInGuard, void (*afterwards)(bool released, const void *data),
               const void *data) {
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
    // The guard must drop its own copy of the write end, or its read would never meet end of file
    // when the caller dies.
    close(pipes[1]);
    if (closeInGuard >= 0)
        close(closeInGuard);
    setsid();
    prctl(PR_SET_NAME, "zelcal-guard", 0, 0, 0);
    const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd <= 2; ++fd)
        dup2(quiet, fd);
    signal(SIGTERM, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    char byte = 0;
    ssize_t got;
    while ((got = read(pipes[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    // One byte read gives true; end of file, or a failed read, gives false.
    afterwards(got == 1, data);
    _exit(0);
}

void ReleaseGuard(int &guard) {
    if (guard < 0)
        return;
    const char released = 'r';
    if (write(guard, &released, 1) != 1) {
    }
    close(guard);
    guard = -1;
}
