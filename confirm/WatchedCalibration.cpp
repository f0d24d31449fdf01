/*
 * Decides which calibration may be put in effect without a touch to confirm it now.
 * CalibrationToWatch goes through the cases in order: a reset, a check still running, the record
 * of a check that ended unconfirmed, then the data file held against the confirmed record. The
 * order matters: a put-back changes the files that the last comparison reads. Only a data file
 * that agrees with the confirmed record is applied from the file itself; otherwise the bytes in a
 * record are used, or nothing is.
 */
#include "WatchedCalibration.h"

#include "PreviousCalibration.h"
#include "RecordedCalibration.h"
#include "apply/Application.h"
#include "apply/TransformationProperty.h"
#include "apply/XErrorCatch.h"
#include "job/PanelChoice.h"
#include "mapping/PanelMapping.h"
#include "state/CheckLock.h"
#include "state/DataFileBytes.h"
#include "state/StateFolder.h"
#include "text/Translation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

PathBuffer PendingRecordPathOf(const PanelProfile &profile) {
    PathBuffer path;
    std::snprintf(path.text, sizeof path.text, "%s/%s.pending", StateFolderPath(),
                  profile.programName);
    return path;
}

PathBuffer ConfirmedRecordPathOf(const PanelProfile &profile) {
    PathBuffer path;
    std::snprintf(path.text, sizeof path.text, "%s/%s.confirmed", StateFolderPath(),
                  profile.programName);
    return path;
}

namespace {

// A check of a whole map where none was made before, ended before a touch:
// the calibration in effect before it was another kind's, or none, and the
// panel's matrix the check found is all that tells of it. Set again, as a
// user may, on the panel the check had; a server started since forgot the
// check's matrix with its devices, and has the panel under another id.
WatchedChoice MatrixBeforeCheck(Display *d, const ApplyOptions &options,
                                const PendingCalibration &pending, ApplyProblem &problem) {
    const PathBuffer data = DataFilePathOf(*options.profile);
    const InputDevice *panel = ChoosePanel(InputDevicesNow(d, options), options.device, problem);
    if (XErrorCaught(problem) || !panel)
        return WatchedChoice::Refused;
    // The recorded matrix is of use only if all three hold: the check ran under X, it recorded a
    // matrix, and the panel still has the id it had then. Otherwise there is nothing to go back
    // to, and the unconfirmed map must not be applied instead.
    if (pending.stack != Stack::X || !pending.hadMatrix || panel->id != pending.panel) {
        Refuse(problem,
               _("%s holds the only calibration of the whole map, and no touch confirmed it: "
                 "none is applied"),
               data.text);
        return WatchedChoice::Refused;
    }
    TransformationMatrix previous;
    for (int i = 0; i < 9; ++i)
        previous.m[i] = pending.previousMatrix[i];
    // Left alone where the panel already has this matrix, so calling again changes nothing.
    if (!HoldsMatrix(*panel, previous))
        SetTransformationMatrix(d, panel->id, previous);
    // X requests are sent later and their errors come later still; without this round trip,
    // XErrorCaught could be asked before the server had refused the matrix.
    XSync(d, False);
    return XErrorCaught(problem) ? WatchedChoice::Refused : WatchedChoice::SetBack;
}

} // namespace

const PanelProfile *RunningCheck() {
    // Checks of all kinds count, not only the kind asked for.
    for (const PanelProfile *kind : CalibrationKinds)
        if (CheckRunning(kind->programName))
            return kind;
    return nullptr;
}

WatchedChoice CalibrationToWatch(Display *d, const ApplyOptions &options, Calibration &calibration,
                                 ApplyProblem &problem, char *note, std::size_t size) {
    note[0] = '\0';
    // A reset needs no confirmation, so neither the records nor a running check are looked at.
    if (options.reset)
        return ReadCalibration(options, calibration, problem) ? WatchedChoice::Apply
                                                              : WatchedChoice::Refused;
    const char *program = options.profile->programName;
    const PathBuffer data = DataFilePathOf(*options.profile);
    // While a check runs, its record is not a leftover: acting on it would undo the calibration
    // being tried. `calibration` is not filled in here.
    if (RunningCheck())
        return WatchedChoice::Wait;

    PendingCalibration pending;
    if (ReadPendingCalibration(program, pending) == 0) {
        const int lock = LockCalibration(program);
        if (lock < 0) {
            // Not root's to put back for good: the previous one is what is
            // in effect meanwhile.
            std::snprintf(note, size,
                          _("%s holds a calibration its check did not confirm (it ended before a "
                            "touch did): the previous one is in effect; put it back for good, as "
                            "root: zelcal-apply %s"),
                          data.text, program);
            // With no earlier map file, the recorded bytes would mean the whole range, while
            // another kind of calibration may have been in effect; the recorded matrix tells
            // which.
            if (options.profile->wholeMap && !pending.previousData.present)
                return MatrixBeforeCheck(d, options, pending, problem);
            // Taken from the record, not from the data file, which still holds the unconfirmed
            // calibration.
            return CalibrationOfBytes(options, pending.previousData,
                                      "the confirmed calibration of ", calibration, problem)
                       ? WatchedChoice::Apply
                       : WatchedChoice::Refused;
        }
        char said[4096];
        // Done with the lock held, so no new check can start on files half put back. The code then
        // goes on: the comparison below reads the files again and does not rely on the put-back
        // having worked.
        PutPreviousBack(d, options, pending, said, sizeof said);
        close(lock);
        std::snprintf(note, size,
                      _("put back the calibration before the one a check did not confirm (it ended "
                        "before a touch did)%s%s"),
                      said[0] ? ": " : "", said);
    }

    FileBytes confirmed, now;
    const int error = ReadConfirmedData(program, confirmed);
    // A missing record is an answer, that nothing was confirmed. Other errors are not, and taking
    // them for it could turn down a calibration that was confirmed.
    if (error && error != ENOENT) {
        Refuse(problem, _("cannot read the record of %s in %s: %s"), program, StateFolderPath(),
               std::strerror(error));
        return WatchedChoice::Refused;
    }
    // Where none was ever confirmed here, none is: a data file found in
    // place is no calibration a touch confirmed.
    if (error == ENOENT)
        confirmed = FileBytes{};
    // If the data file's bytes cannot be read, the comparison is skipped and ReadCalibration at
    // the end gives the answer.
    if (ReadDataFileBytes(data.text, now) == 0 && !SameCalibrationOf(options, now, confirmed)) {
        if (error == ENOENT) {
            Refuse(
                problem,
                _("%s holds a calibration no touch has confirmed, and none was ever confirmed "
                  "here, so none is applied; as root, zelcal-apply %s shows the check that keeps "
                  "it, and zelcal-apply --adopt %s takes it as it is"),
                data.text, program, program);
            return WatchedChoice::Refused;
        }
        // A note on a put-back made above is kept, not replaced by this one.
        if (!note[0])
            std::snprintf(note, size,
                          _("%s holds a calibration no touch has confirmed yet: the confirmed one "
                            "stays in effect; confirm the new one, as root, with: zelcal-apply %s"),
                          data.text, program);
        // The new calibration waits in its file; what is applied is the confirmed one, from its
        // recorded bytes.
        return CalibrationOfBytes(options, confirmed, "the confirmed calibration of ", calibration,
                                  problem)
                   ? WatchedChoice::Apply
                   : WatchedChoice::Refused;
    }
    return ReadCalibration(options, calibration, problem) ? WatchedChoice::Apply
                                                          : WatchedChoice::Refused;
}
