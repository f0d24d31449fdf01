// Calibrates the touch panel from start to finish, as the session's user,
// from a menu or a terminal: zelcal draws and reads the touches; what needs
// root is written by its part that runs as root (zelcal-root-part), started
// through polkit, asked once.

#include "CommandLine.h"
#include "WholeJob.h"
#include "job/Messages.h"
#include "text/MessageLanguage.h"

#include <fcntl.h>
#include <unistd.h>

const char *const Me = "zelcal";

int main(int argc, char **argv) {
    // A closed standard output or error would be taken by the display
    // connection, or by the pipes to the part that runs as root.
    for (int fd = 0; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) == -1)
            open("/dev/null", O_RDWR);
    // After: the catalogue opened later must not take a standard descriptor.
    UseUsersLanguage();
    CalibrateFromStartToFinish(ParseZelcalOptions(argc, argv));
}
