/*
 * Passes the first screen's pixel size and the two touches to the data file update, and prints a
 * message only for a failed write; other outcomes are returned without one.
 */
#include "CalibFileWrite.h"

#include "profile/BuiltInChoices.h"

#include <cstdio>
#include <cstring>

CalibOutcome CalibFileWrite(Display *d, int minx, int maxx, int miny, int maxy) {
    Screen *screen = ScreenOfDisplay(d, 0);
    DataFileUpdateResult result = UpdateDataFile(Profile, DataFilePath(), screen->width,
                                                 screen->height, minx, maxx, miny, maxy);
    if (result.outcome == CalibOutcome::WriteFailed)
        std::fprintf(stderr, "%s: cannot write %s: %s\n", Profile.programName, DataFilePath(),
                     std::strerror(result.error));
    return result.outcome;
}
