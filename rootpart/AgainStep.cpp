/*
 * Readies the session for another calibration of the same panel: the check ends, the data file and
 * the confirmed record are read afresh, and what the last round wrote and fitted is cleared.
 */
#include "AgainStep.h"

#include "CheckWitness.h"
#include "RootSession.h"
#include "job/CalibrationSource.h"
#include "state/DataFileBytes.h"
#include "state/StateFolder.h"

#include <cerrno>
#include <cstring>

bool Again() {
    StopWitness();
    const PathBuffer data = DataFilePathOf(*session.profile);
    // Assume copies these bytes into the record as the data to put back, so they must be the
    // file's present ones.
    if (int error = ReadDataFileBytes(data.text, session.found)) {
        Answer("fail cannot read %s: %s", data.text, std::strerror(error));
        return false;
    }
    const int error = ReadConfirmedData(session.profile->programName, session.confirmed);
    // ENOENT is no failure: no calibration is on record for this program, and the session goes on
    // with an empty one.
    if (error && error != ENOENT) {
        Answer("fail cannot read the record of %s in %s: %s", session.profile->programName,
               StateFolderPath(), std::strerror(error));
        return false;
    }
    session.recorded = error == 0;
    if (!session.recorded)
        session.confirmed = FileBytes{};
    // The touches' rounds start afresh at the first touch after "assume".
    session.written = FileBytes{};
    session.fitted = false;
    Answer("ok");
    return true;
}
