// The part of zelcal that runs as root, through pkexec, asked for once: it
// writes what only root may (the data file, what keeps a calibration across
// a restart, the check's records) from numbers zelcal gives it and names it
// checks, and puts the previous calibration back where zelcal goes; it
// opens no display. zelcal, as the session's user, draws and reads the
// touches.

#include "RootSteps.h"
#include "job/Messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

const char *const Me = "zelcal";

int main(int argc, char **argv) {
    // A closed standard stream would be taken by the first file opened.
    for (int fd = 0; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) == -1)
            open("/dev/null", O_RDWR);
    if (geteuid() != 0)
        Fail("zelcal-root-part is the part of zelcal that runs as root, which zelcal starts "
             "through pkexec");
    const PanelProfile *program = nullptr;
    // "--serve" first, as polkit's policy names it.
    const bool serve = argc > 1 && std::strcmp(argv[1], "--serve") == 0;
    for (int i = 2; serve && i < argc; ++i) {
        if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc &&
            (program = ProfileNamed(argv[i + 1]))) {
            ++i;
            continue;
        }
        break;
    }
    if (!serve || (argc > 2 && !program) || argc > 4) {
        std::fprintf(stderr, "usage: zelcal-root-part --serve [--program %s]\n", ProgramNames());
        return Usage;
    }
    // The answers have standard output to themselves: anything else that
    // would be printed there goes to standard error, for the user to read.
    const int answers = dup(STDOUT_FILENO);
    std::FILE *out = answers >= 0 ? fdopen(answers, "w") : nullptr;
    if (!out || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return Failed;
    return ServeSteps(program, STDIN_FILENO, out);
}
