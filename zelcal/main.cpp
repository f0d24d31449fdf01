// Calibrates the touch panel from start to finish, as the session's user,
// from a menu or a terminal: what needs root runs through polkit, asked
// once, in a part of this program started for it (--serve).

#include "CommandLine.h"
#include "RootHelper.h"
#include "WholeJob.h"
#include "job/Messages.h"

#include <fcntl.h>
#include <unistd.h>

const char *const Me = "zelcal";

int main(int argc, char **argv) {
    // A closed standard output or error would be taken by the display
    // connection, or by the pipes to the part that runs as root.
    for (int fd = 0; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) == -1)
            open("/dev/null", O_RDWR);
    const ZelcalOptions options = ParseZelcalOptions(argc, argv);
    if (options.serve) {
        if (geteuid() != 0)
            Fail("--serve is the part of zelcal that runs as root, started by zelcal through "
                 "pkexec");
        ServeAsRoot(options.apply);
    }
    CalibrateFromStartToFinish(options);
}
