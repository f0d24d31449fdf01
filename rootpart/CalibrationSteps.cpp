#include "CalibrationSteps.h"

#include "CheckWitness.h"
#include "RootSession.h"
#include "RuleInRun.h"
#include "calib/AtomicFileReplace.h"
#include "calib/DataFileText.h"
#include "calib/LinkFollowing.h"
#include "confirm/RecordedCalibration.h"
#include "job/CalibrationSource.h"
#include "job/FullFolder.h"
#include "screen/WritableRanges.h"
#include "state/StateFolder.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

bool Assume(const Step &step) {
    record = PendingCalibration{};
    record.stack = session.options.udev ? Stack::Udev : Stack::X;
    if (!session.options.udev && step.matrixId >= 0) {
        record.panel = step.matrixId;
        record.hadMatrix = true;
        std::memcpy(record.previousMatrix, step.matrix, sizeof record.previousMatrix);
    }
    record.previousData = session.found;
    record.newData = session.found;
    record.recordKnown = true;
    if (session.recorded)
        record.recorded = session.confirmed;
    if (!ReadKept(record.previousKept))
        return false;
    if (session.options.udev) {
        RefreshPanel();
        std::snprintf(record.device, sizeof record.device, "%s", session.kernel.syspath);
    }
    if (!WriteRecord())
        return false;
    // The whole map's touches are read from now on: the first target shows
    // once this is answered, and a touch before it is no answer to it. A
    // program's are read only at its check, but the panel is opened now,
    // not between the user's last touch and the check's first cross.
    if (session.witnessed) {
        if (!OpenTouches())
            return false;
        ForgetPanelTouches(session.touches);
    }
    if (!session.options.udev) {
        Answer("ok 0");
        return true;
    }
    return PutRuleInRun(session.confirmed, "the confirmed calibration", true);
}

namespace {

// The text a calibration program would write for `step`, where a run of it
// could: flag 1, and a range its two touches in their quarters give,
// composed with the calibration confirmed, which it measured through.
bool ProgramsText(const Step &step, char (&text)[CalibTextSize], std::size_t &length) {
    const PanelProfile &profile = *session.profile;
    const CalibrationRange &range = step.range;
    CalibrationRange current{};
    const std::optional<CalibData> confirmed = CalibDataOf(session.confirmed);
    if (confirmed)
        current = RangeOf(*confirmed);
    if (step.flag != 1 || RangeTooNarrow(profile, range) ||
        !ProgramCouldWrite(profile, session.place.area.width, session.place.area.height,
                           confirmed ? &current : nullptr, range)) {
        Answer("fail %d %d %d %d %d is no calibration %s writes from touches on its crosses",
               range.minx, range.maxx, range.miny, range.maxy, step.flag, profile.programName);
        return false;
    }
    length = FormatCalibData(range, text);
    return true;
}

} // namespace

// write: the data file the program would have written, or the whole map
// fitted from the panel's own touches; the record of what to put back says
// so before the file does.
bool Write(const Step &step) {
    const PanelProfile &profile = *session.profile;
    char text[MapTextSize > CalibTextSize ? MapTextSize : CalibTextSize];
    std::size_t length = 0;
    if (profile.wholeMap != step.wholeMap) {
        Answer(profile.wholeMap ? "fail the whole map is written from the touches the panel "
                                  "reported, not from numbers"
                                : "fail %s's data file is written from numbers: four and a flag",
               profile.programName);
        return false;
    }
    if (profile.wholeMap) {
        char map[MapTextSize];
        length = FormatMapText(session.map, map);
        std::memcpy(text, map, length);
    } else {
        char data[CalibTextSize];
        if (!ProgramsText(step, data, length))
            return false;
        std::memcpy(text, data, length);
    }
    FileBytes &data = session.written;
    data = FileBytes{};
    data.present = true;
    data.size = length;
    std::memcpy(data.bytes, text, length);
    record.newData = data;
    if (!WriteRecord())
        return false;
    const PathBuffer path = DataFilePathOf(profile);
    PathBuffer target, unsafe;
    int error = FollowLinksAsRoot(path.text, target, unsafe);
    if (error == EPERM) {
        Answer("fail did not write %s: it is reached through %s, which someone other than root "
               "may change",
               path.text, unsafe.text);
        return false;
    }
    if (!error)
        error = ReplaceFileAtomically(target.text, text, length);
    if (error) {
        char full[PATH_MAX + 32];
        Answer("fail cannot write %s: %s%s", path.text, std::strerror(error),
               FullFolderWords(target.text, error, full, sizeof full));
        return false;
    }
    Answer("ok");
    return true;
}

bool Begin(const Step &step) {
    session.checkSeconds = step.checkSeconds;
    // The check the panel reports, from now on: the new calibration's.
    if (session.witnessed) {
        Calibration calibration;
        ApplyProblem problem;
        if (!OpenTouches())
            return false;
        if (!CalibrationOfBytes(session.options, session.written, "", calibration, problem)) {
            Answer("fail %s", problem.text);
            return false;
        }
        StartWitness(calibration.matrix);
    }
    if (!session.options.udev) {
        Answer("ok 0");
        return true;
    }
    return PutRuleInRun(session.written, "the new calibration", false);
}

bool Refuse() {
    StopWitness();
    char said[4096];
    if (!PutBackWhatIsLeft(said, sizeof said)) {
        Answer("fail %s", said);
        return false;
    }
    Answer("ok%s%s", said[0] ? " " : "", said);
    return true;
}
