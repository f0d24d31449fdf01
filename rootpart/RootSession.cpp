/*
 * Holds the state of one conversation and the helpers its steps share for answering, putting files
 * back, recording and reading touches. The helpers work on `session` and `record` directly, so the
 * panel must be identified first: ReadKept and WriteRecord use session.profile unchecked. Where
 * one of the bool helpers calls Answer before returning false, the step's one line is already
 * given; PutBackWhatIsLeft only fills `said`.
 */
#include "RootSession.h"

#include "confirm/KeptFiles.h"
#include "confirm/PreviousFiles.h"
#include "state/StateFolder.h"
#include "udev/KernelPanelChoice.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>

Session session;
PendingCalibration record;

void Answer(const char *format, ...) {
    char line[8192];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // One line each: a line break inside would be another answer.
    for (char *c = line; *c; ++c)
        if (*c == '\n')
            *c = ' ';
    std::fprintf(session.out, "%s\n", line);
    // The caller waits for this line before its next step, so it cannot stay in the stream's
    // buffer.
    std::fflush(session.out);
}

void PutFilesBack(const PanelProfile &profile, const PendingCalibration &pending) {
    char said[4096];
    // The record is forgotten only once the files are back: after a failure it remains for a later
    // try.
    if (PutPreviousFilesBack(profile, pending, said, sizeof said))
        ForgetPutBackCheck(profile, said, sizeof said);
}

bool PutBackWhatIsLeft(char *said, std::size_t size) {
    said[0] = '\0';
    // Any failure to read the record counts as nothing left, so Identify reads it again afterwards
    // to tell ENOENT from other errors.
    if (!session.profile || ReadPendingCalibration(session.profile->programName, record) != 0)
        return true;
    return PutPreviousFilesBack(*session.profile, record, said, size) &&
           ForgetPutBackCheck(*session.profile, said, size);
}

MappedMonitor Monitor(char *layout, std::size_t size) {
    MappedMonitor monitor{};
    CalibrationPlace &place = monitor.place;
    place.found = AreaFound::Chosen;
    place.reason = static_cast<AreaReason>(session.place.reason);
    place.area = session.place.area;
    std::snprintf(place.name, sizeof place.name, "%s", session.place.monitor);
    place.monitors = session.place.monitors;
    place.screenWidth = session.place.screenWidth;
    place.screenHeight = session.place.screenHeight;
    monitor.rotation = session.place.rotation;
    DescribeMonitor(monitor, session.place.asked, layout, size);
    return monitor;
}

void RefreshPanel() {
    KernelPanels list;
    if (!session.known || !ListKernelPanels(list))
        return;
    // Where no panel matches, session.kernel keeps the device last known.
    for (int i = 0; i < list.count; ++i)
        if (SamePanel(list.panels[i], session.kernel, session.byPort))
            session.kernel = list.panels[i];
    FreeKernelPanels(list);
}

bool ReadKept(FileBytes &kept) {
    char path[PATH_MAX];
    KeptPathOf(*session.profile, session.options.udev ? Stack::Udev : Stack::X, path, sizeof path);
    if (int error = ReadDataFileBytes(path, kept)) {
        Answer("fail cannot read %s: %s", path, std::strerror(error));
        return false;
    }
    return true;
}

bool WriteRecord() {
    if (int error = WritePendingCalibration(session.profile->programName, record)) {
        Answer("fail cannot write the record of the check in %s: %s; nothing was changed",
               StateFolderPath(), std::strerror(error));
        return false;
    }
    return true;
}

bool OpenTouches() {
    if (session.touchesOpen)
        return true;
    // The node may have changed since the panel step, so it is looked up again before opening.
    RefreshPanel();
    if (int error = OpenPanelTouches(session.kernel.node, session.touches)) {
        Answer("fail cannot read the touches of the panel %s: %s", session.kernel.node,
               std::strerror(error));
        return false;
    }
    session.touchesOpen = true;
    return true;
}

PlanePoint Normalised(const RawTouch &touch) {
    // Needs OpenTouches first, which fills the range. With 0 to 4095, a reading of 2048 gives 2048
    // / 4096 = 0.5, and 4095 stays just under 1.
    const KernelAxisRange &r = session.touches.range;
    return {(touch.x - r.minX) / (r.maxX - r.minX + 1.0),
            (touch.y - r.minY) / (r.maxY - r.minY + 1.0)};
}
