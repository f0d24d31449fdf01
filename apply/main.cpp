// Makes a calibration data file take effect on the X server: sets the
// touch panel's coordinate transformation matrix so that raw readings land
// where the calibration programs assume they do.

#include "Application.h"
#include "CalibrationSource.h"
#include "CommandLine.h"
#include "Messages.h"
#include "Watch.h"
#include "XErrorCatch.h"
#include "XInputVersion.h"
#include "XorgConfigText.h"
#include "text/DisplayNotOpened.h"
#include "text/PrintableText.h"

#include <X11/Xlib.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv) {
    // A closed standard output or error would be taken by the display
    // connection, and text meant for the terminal would go to the server.
    bool standardOutputOpen = fcntl(STDOUT_FILENO, F_GETFD) != -1;
    for (int fd = 0; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) == -1)
            open("/dev/null", O_RDWR);
    ApplyOptions options = ParseOptions(argc, argv, standardOutputOpen);

    // The data file first: a broken one is said even without a display. A
    // watcher waits for it to be mended instead.
    ApplyProblem problem;
    Calibration calibration;
    if (!options.watch && !ReadCalibration(options, calibration, problem))
        Fail("%s", problem.text);

    Display *d = XOpenDisplay(nullptr);
    if (!d)
        Fail("%s", DisplayNotOpenedText().text);
    CatchXErrors(options.watch);
    if (!HasXInput2(d))
        Fail("the X server has no XInput 2");
    if (options.watch)
        Watch(d, options);

    Application done;
    if (!ApplyToPanel(d, options, calibration, stdout, done, problem))
        Fail("%s", problem.text);
    if (options.printConfig) {
        FinishStandardOutput(standardOutputOpen);
        return Applied;
    }
    if (options.verbose) {
        char numbers[MatrixTextSize];
        FormatMatrix(done.matrix, numbers);
        const InputDevice &panel = done.panel;
        std::printf("%s: device '%s' (id %d), raw x %g to %g, y %g to %g\n", Me,
                    PrintableText(panel.name).text, panel.id, panel.minX, panel.maxX, panel.minY,
                    panel.maxY);
        std::printf("%s: area: %s\n", Me, done.layout);
        std::printf("%s: matrix %s from %s\n", Me, numbers, calibration.source);
    }
    return Applied;
}
