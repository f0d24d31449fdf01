#include "MatrixGuard.h"

#include "apply/TransformationProperty.h"
#include "mapping/PanelMapping.h"

#include <X11/Xlib.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

int GuardMatrix(const PanelIdentity &panel, int sessionLock) {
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
    close(pipes[1]);
    if (sessionLock >= 0)
        close(sessionLock);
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
    if (got == 1 && byte == 'd')
        _exit(0);
    // zelcal went before it ended: the matrix the panel had, or the
    // driver's own where it had none.
    if (Display *d = XOpenDisplay(nullptr)) {
        const TransformationMatrix previous =
            panel.hasMatrix ? MatrixOfFloats(panel.matrix) : IdentityMatrix();
        SetTransformationMatrix(d, panel.id, previous);
        XSync(d, False);
        XCloseDisplay(d);
    }
    _exit(0);
}

void ReleaseMatrixGuard(int &guard) {
    if (guard < 0)
        return;
    const char done = 'd';
    if (write(guard, &done, 1) != 1) {
    }
    close(guard);
    guard = -1;
}
