#pragma once

#include "DataFileRead.h"
#include "profile/PanelProfile.h"

enum class CalibOutcome {
    Written,       // the new calibration is in the data file
    LeftAsFlagged, // the data file carries the flag 1 and was not touched
    ReadFailed,    // the data file exists but could not be read; it is as it was
    EmptyRange,    // the result is empty or too narrow to map the screen; nothing written
    WriteFailed,   // the data file could not be replaced; it is as it was
};

struct DataFileUpdateResult {
    CalibOutcome outcome;
    int error; // errno of the failed step, or NotARegularFile, for ReadFailed and WriteFailed
};

// Composes the two touches (screen pixels on a W by H screen) with the
// calibration in the data file at `path`, if any, and replaces the file with
// the result, unless its flag is 1. Where `path` is a symbolic link, the file
// it leads to is read and replaced. Only a file that is not there counts as
// no calibration: one that is there but cannot be read might carry the
// flag 1, and is left alone.
DataFileUpdateResult UpdateDataFile(const PanelProfile &profile, const char *path, int W, int H,
                                    int minx, int maxx, int miny, int maxy);

// What an update of the data file at `path` would meet, told before any
// touch is asked for: ReadFailed where the file is there but cannot be
// read, WriteFailed where it could not be replaced (the folder is not
// writable by this user), LeftAsFlagged where it carries the flag 1, else
// Written. `data` is the calibration it holds now, empty for none.
DataFileUpdateResult CheckDataFileUpdate(const char *path, std::optional<CalibData> &data);
