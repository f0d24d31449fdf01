#include "CheckStart.h"

#include "PreviousCalibration.h"
#include "RecordedCalibration.h"
#include "job/CalibrationSource.h"
#include "state/CheckLock.h"
#include "state/DataFileBytes.h"
#include "state/StateFolder.h"
#include "text/Translation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool StartChecking(Display *d, const ApplyOptions &options, CheckStart &start,
                   CheckedCalibration &c, ApplyProblem &problem) {
    const char *program = options.profile->programName;
    const PathBuffer dataPath = DataFilePathOf(*options.profile);
    start.note[0] = '\0';
    start.resumed = false;
    // Held to the end: no other check, nor anyone putting one back, meanwhile.
    start.lock = LockCalibration(program);
    if (start.lock < 0 && errno == EWOULDBLOCK)
        return Refuse(problem,
                      _("a check of %s's calibration runs now; try again once it has ended"),
                      program);
    // Not root's: the records are read, never written. Anything else is a
    // folder that is not as it must be (a link, say), which is never used.
    if (start.lock < 0 && errno != EACCES && errno != EROFS)
        return Refuse(problem, _("cannot keep the records of the check in %s: %s"),
                      StateFolderPath(), std::strerror(errno));
    start.mayKeep = start.lock >= 0;

    int error = ReadPendingCalibration(program, c.pending);
    if (error == 0) {
        if (!start.mayKeep)
            return Refuse(problem,
                          _("%s holds a calibration no touch confirmed (its check ended before a "
                            "touch did); put the previous one back, as root: zelcal-apply %s%s"),
                          dataPath.text, options.udev ? "--udev " : "", program);
        if (options.check) {
            start.resumed = true;
        } else {
            char said[2048];
            const bool back = PutPreviousBack(d, options, c.pending, said, sizeof said);
            std::snprintf(start.note, sizeof start.note,
                          _("put back the calibration before the one a check did not confirm (it "
                            "ended before a touch did)%s%s"),
                          said[0] ? ": " : "", said);
            if (!back)
                return Refuse(problem, "%s", start.note);
        }
    } else if (error != ENOENT) {
        return Refuse(problem, _("cannot read the record of the check in %s: %s"),
                      StateFolderPath(), std::strerror(error));
    }

    if ((error = ReadDataFileBytes(dataPath.text, start.now)))
        return Refuse(problem, _("cannot read %s: %s"), dataPath.text, std::strerror(error));
    error = ReadConfirmedData(program, start.confirmed);
    if (error && error != ENOENT)
        return Refuse(problem, _("cannot read the record of %s in %s: %s"), program,
                      StateFolderPath(), std::strerror(error));
    if (start.resumed && !SameCalibrationOf(options, start.now, c.pending.newData))
        return Refuse(problem,
                      _("%s changed since its check began; put the previous calibration back with: "
                        "zelcal-apply %s%s"),
                      dataPath.text, options.udev ? "--udev " : "", program);
    // Where no calibration was ever confirmed here, none is: a data file
    // found in place is one no touch confirmed, checked like any other, or
    // adopted as it is (--adopt).
    start.recorded = error == 0;
    if (!start.recorded)
        start.confirmed = FileBytes{};
    return true;
}
