// Makes a calibration data file take effect: on the X server, sets the
// touch panel's coordinate transformation matrix so that raw readings land
// where the calibration programs assume they do (once, or kept up with
// --watch); for a Wayland compositor, writes the udev rule libinput reads
// (--udev).

#include "CommandLine.h"
#include "apply/Application.h"
#include "apply/OneShotApplication.h"
#include "apply/XErrorCatch.h"
#include "apply/XInputVersion.h"
#include "confirm/Adoption.h"
#include "confirm/OneShotCheck.h"
#include "job/CalibrationSource.h"
#include "job/Messages.h"
#include "text/DisplayNotOpened.h"
#include "text/MessageLanguage.h"
#include "text/Translation.h"
#include "udev/RuleRemoval.h"
#include "udev/UdevApplication.h"
#include "watch/Watch.h"

#include <X11/Xlib.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

const char *const Me = "zelcal-apply";

int main(int argc, char **argv) {
    // A closed standard output or error would be taken by the display
    // connection, and text meant for the terminal would go to the server.
    bool standardOutputOpen = fcntl(STDOUT_FILENO, F_GETFD) != -1;
    for (int fd = 0; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) == -1)
            open("/dev/null", O_RDWR);
    // After: the catalogue opened later must not take a standard descriptor.
    UseUsersLanguage();
    ApplyOptions options = ParseOptions(argc, argv, standardOutputOpen);

    // The data file first: a broken one is said even without a display. A
    // watcher waits for it to be mended instead.
    ApplyProblem problem;
    Calibration calibration;
    if (!options.watch && !ReadCalibration(options, calibration, problem))
        Fail("%s", problem.text);

    // A rule is removed without a display: the compositor may be gone.
    if (options.remove)
        RemoveUdevRule(options, standardOutputOpen);
    // One measured elsewhere is taken as it is, where root says so.
    if (options.adopt)
        AdoptCalibration(options, standardOutputOpen);
    // A calibration applied once is kept only once a touch confirms it.
    if (!options.watch && !options.printConfig && !options.reset)
        ApplyChecked(options, standardOutputOpen);

    Display *d = XOpenDisplay(nullptr);
    if (!d)
        Fail("%s", DisplayNotOpenedText().text);
    CatchXErrors(options.watch);
    if (options.udev)
        PrintUdevRule(d, options, calibration, standardOutputOpen);
    if (!HasXInput2(d))
        Fail(_("the X server has no XInput 2"));
    // Its devices there are the compositor's stand-ins: a matrix set on them
    // would calibrate nothing, whatever the success said.
    if (ServerIsXwayland(d, options)) {
        RefuseOnXwayland(options, problem);
        Fail("%s", problem.text);
    }
    if (options.watch)
        Watch(d, options);
    ApplyOnX(d, options, calibration, standardOutputOpen);
}
