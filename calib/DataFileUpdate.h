#pragma once

#include "profile/PanelProfile.h"

enum class CalibOutcome {
    Written,       // the new calibration is in the data file
    LeftAsFlagged, // the data file carries the flag 1 and was not touched
    WriteFailed,   // the data file could not be replaced; it is as it was
};

struct DataFileUpdateResult {
    CalibOutcome outcome;
    int error; // errno of the failed step, for WriteFailed
};

// Composes the two touches (screen pixels on a W by H screen) with the
// calibration in the data file at `path`, if any, and replaces the file with
// the result, unless its flag is 1.
DataFileUpdateResult UpdateDataFile(const PanelProfile &profile, const char *path, int W, int H,
                                    int minx, int maxx, int miny, int maxy);
