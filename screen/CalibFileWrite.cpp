#include "CalibFileWrite.h"

#include "ExitStatus.h"
#include "MappingInUse.h"
#include "profile/BuiltInChoices.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The one line for an outcome that is not a plain write.
void Say(const DataFileUpdateResult &result) {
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
}

} // namespace

CalibOutcome CalibFileWrite(Display *, int minx, int maxx, int miny, int maxy) {
    // The area is where the touches were taken, and what the data file's
    // edges are the edges of.
    DataFileUpdateResult result = UpdateDataFile(Profile, DataFilePath(), calibrationArea.width,
                                                 calibrationArea.height, minx, maxx, miny, maxy);
    Say(result);
    return result.outcome;
}

std::optional<CalibData> DataFileReadyOrEnd() {
    std::optional<CalibData> data;
    DataFileUpdateResult result = CheckDataFileUpdate(DataFilePath(), data);
    // A flagged file is said of after the touches, as it always was.
    if (result.outcome == CalibOutcome::ReadFailed || result.outcome == CalibOutcome::WriteFailed) {
        Say(result);
        std::exit(ExitFailure);
    }
    return data;
}

std::optional<CalibData> DataFileNow() {
    std::optional<CalibData> data;
    CheckDataFileUpdate(DataFilePath(), data);
    return data;
}
