#include "CalibFileWrite.h"

#include "CalibrationAreaInUse.h"
#include "profile/BuiltInChoices.h"

#include <cstdio>

CalibOutcome CalibFileWrite(Display *, int minx, int maxx, int miny, int maxy) {
    // The area is where the touches were taken, and what the data file's
    // edges are the edges of.
    DataFileUpdateResult result = UpdateDataFile(Profile, DataFilePath(), calibrationArea.width,
                                                 calibrationArea.height, minx, maxx, miny, maxy);
    const char *name = Profile.programName;
    switch (result.outcome) {
    case CalibOutcome::ReadFailed:
        std::fprintf(stderr, "%s: cannot read %s: %s\n", name, DataFilePath(),
                     DataFileErrorText(result.error));
        break;
    case CalibOutcome::EmptyRange:
        std::fprintf(stderr, "%s: calibration range is empty, nothing written\n", name);
        break;
    case CalibOutcome::WriteFailed:
        std::fprintf(stderr, "%s: cannot write %s: %s\n", name, DataFilePath(),
                     DataFileErrorText(result.error));
        break;
    case CalibOutcome::LeftAsFlagged:
        // Both touches were taken; without a word the user would think them
        // written.
        std::fprintf(stderr,
                     "%s: %s carries the flag 1 and was left as it was; set its flag to 0 to "
                     "recalibrate\n",
                     name, DataFilePath());
        break;
    case CalibOutcome::Written:
        break;
    }
    return result.outcome;
}
