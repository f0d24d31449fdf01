#include "CalibrationSteps.h"

#include "RootSession.h"
#include "RuleInRun.h"
#include "calib/AtomicFileReplace.h"
#include "calib/DataFileText.h"
#include "calib/LinkFollowing.h"
#include "job/CalibrationSource.h"
#include "state/StateFolder.h"

#include <cstdio>
#include <cstring>

bool Assume() {
    record = PendingCalibration{};
    record.stack = session.options.udev ? Stack::Udev : Stack::X;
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
    if (!session.options.udev) {
        Answer("ok 0");
        return true;
    }
    return PutRuleInRun(session.confirmed, "the confirmed calibration", true);
}

// write: the numbers the programs could have written, as they write them;
// the record of what to put back says so before the data file does.
bool Write(const Step &step) {
    const PanelProfile &profile = *session.profile;
    const CalibrationRange &range = step.range;
    if (range.minx < 0 || range.miny < 0 || range.maxx > profile.PanelXmax ||
        range.maxy > profile.PanelYmax || RangeTooNarrow(profile, range)) {
        Answer("fail %d %d %d %d is no calibration %s writes", range.minx, range.maxx, range.miny,
               range.maxy, profile.programName);
        return false;
    }
    char text[CalibTextSize];
    const std::size_t length = FormatCalibData(range, text);
    text[length - 1] = step.flag ? '1' : '0';
    FileBytes &data = session.written;
    data = FileBytes{};
    data.present = true;
    data.size = length;
    std::memcpy(data.bytes, text, length);
    record.newData = data;
    if (!WriteRecord())
        return false;
    const PathBuffer path = DataFilePathOf(profile);
    PathBuffer target;
    int error = FollowLinks(path.text, target);
    if (!error)
        error = ReplaceFileAtomically(target.text, text, length);
    if (error) {
        Answer("fail cannot write %s: %s", path.text, std::strerror(error));
        return false;
    }
    Answer("ok");
    return true;
}

bool Begin() {
    if (!session.options.udev) {
        Answer("ok 0");
        return true;
    }
    return PutRuleInRun(session.written, "the new calibration", false);
}

bool Refuse() {
    char said[4096];
    if (!PutBackWhatIsLeft(said, sizeof said)) {
        Answer("fail %s", said);
        return false;
    }
    Answer("ok%s%s", said[0] ? " " : "", said);
    return true;
}
