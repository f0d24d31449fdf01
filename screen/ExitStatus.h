#pragma once

// How a run ended, as the process's exit status, for install scripts.
enum ExitStatus {
    ExitWritten = 0,     // the calibration was written
    ExitFailure = 1,     // no display; the data file could not be read or written, or the
                         // result was an empty range
    ExitCancelled = 2,   // the e key
    ExitLeftFlagged = 3, // the data file carries the flag 1 and was left as it was
};
