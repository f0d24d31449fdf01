#include "PanelStep.h"

#include "AdministratorAsked.h"
#include "RootSession.h"
#include "calib/DataFileText.h"
#include "confirm/RecordedCalibration.h"
#include "job/CalibrationSource.h"
#include "job/KernelAxisRange.h"
#include "job/ProgramChoice.h"
#include "state/CheckLock.h"
#include "state/StateFolder.h"
#include "udev/KernelPanelChoice.h"
#include "udev/UdevRule.h"

#include <cerrno>
#include <cstring>
#include <iterator>

namespace {

// The program the panel's raw range fits, read from its kernel node as
// root may; where it cannot be, the one whose data file alone holds a
// calibration.
const PanelProfile &ProgramForPanel() {
    KernelAxisRange range{};
    const bool known = session.panel.node[0] && ReadKernelAxisRange(session.panel.node, range) == 0;
    bool calibrated[std::size(PanelProfiles)];
    for (std::size_t i = 0; i < std::size(PanelProfiles); ++i) {
        FileBytes bytes;
        calibrated[i] = ReadDataFileBytes(DataFilePathOf(*PanelProfiles[i]).text, bytes) == 0 &&
                        CalibDataOf(bytes).has_value();
    }
    return FittingProgram(known ? &range : nullptr, calibrated);
}

} // namespace

bool Identify(const Step &step) {
    session.panel = step;
    session.known = false;
    session.witnessed = false;
    session.adminGranted = false;
    if (step.node[0]) {
        KernelPanels list;
        ApplyProblem problem;
        const KernelPanel *panel = ChosenKernelPanel(list, step.node, session.byPort, problem);
        if (panel)
            session.kernel = *panel;
        FreeKernelPanels(list);
        if (!panel) {
            Answer("fail %s", problem.text);
            return false;
        }
        session.known = true;
        // Its touches are read from it, and its name is the kernel's, as
        // the X server's drivers name it, never what the caller says.
        session.witnessed = true;
        if (!step.udev && !PanelNameFits(session.kernel.name)) {
            Answer("fail the panel's name holds what the X server's configuration cannot hold: "
                   "its calibration cannot be kept there");
            return false;
        }
        std::snprintf(session.panel.name, sizeof session.panel.name, "%.*s",
                      static_cast<int>(PanelNameMax), session.kernel.name);
    } else {
        // A serial panel on X: nothing but the X server sees its touches,
        // and only an administrator's word stands for them.
        char why[1024];
        if (!AdministratorAsked(why, sizeof why)) {
            Answer("fail %s", why);
            return false;
        }
        session.adminGranted = true;
    }
    // The whole map where the panel's own touches can be read, unless a
    // program is asked for; a serial panel's touches are measured by the
    // program that fits it, through the X server.
    session.profile = session.asked       ? session.asked
                      : session.witnessed ? &PROFILE_WHOLE_MAP
                                          : &ProgramForPanel();
    session.options = ApplyOptions{};
    session.options.profile = session.profile;
    session.options.udev = step.udev;
    session.options.device = session.panel.node[0] ? session.panel.node : nullptr;
    const char *program = session.profile->programName;

    session.lock = LockCalibration(program);
    if (session.lock < 0) {
        if (errno == EWOULDBLOCK)
            Answer("fail a check of %s's calibration runs now; try again once it has ended",
                   program);
        else
            Answer("fail cannot keep the records of the check in %s: %s", StateFolderPath(),
                   std::strerror(errno));
        return false;
    }
    // A check that ended before a touch did, and whose guard could not put
    // it back (a power cut, say), is put back first.
    const bool putBack = ReadPendingCalibration(program, record) == 0;
    char note[4096];
    PutBackWhatIsLeft(note, sizeof note);
    if (int error = ReadPendingCalibration(program, record); error != ENOENT) {
        Answer("fail could not put back the calibration before the one a check did not confirm: "
               "%s",
               note);
        return false;
    }
    const PathBuffer data = DataFilePathOf(*session.profile);
    if (int error = ReadDataFileBytes(data.text, session.found)) {
        Answer("fail cannot read %s: %s", data.text, std::strerror(error));
        return false;
    }
    const int error = ReadConfirmedData(program, session.confirmed);
    if (error && error != ENOENT) {
        Answer("fail cannot read the record of %s in %s: %s", program, StateFolderPath(),
               std::strerror(error));
        return false;
    }
    session.recorded = error == 0;
    if (!session.recorded)
        session.confirmed = FileBytes{};
    Calibration calibration;
    ApplyProblem problem;
    if (!CalibrationOfBytes(session.options, session.confirmed, "the confirmed calibration of ",
                            calibration, problem)) {
        Answer("fail %s", problem.text);
        return false;
    }
    session.guard = GuardRecords(*session.profile, session.lock, PutFilesBack);
    // The calibration confirmed, which a program measures through and the
    // user's part sets again after a check that ended early.
    char confirmed[MapTextSize] = "none";
    if (session.profile->wholeMap) {
        if (const std::optional<MapNumbers> map =
                session.confirmed.present
                    ? ParseMapText(session.confirmed.bytes, session.confirmed.size)
                    : std::nullopt)
            std::snprintf(confirmed, sizeof confirmed, "%.9g %.9g %.9g %.9g %.9g %.9g", (*map)[0],
                          (*map)[1], (*map)[2], (*map)[3], (*map)[4], (*map)[5]);
    } else if (const std::optional<CalibData> numbers = CalibDataOf(session.confirmed)) {
        std::snprintf(confirmed, sizeof confirmed, "%d %d %d %d %d", (*numbers)[0], (*numbers)[1],
                      (*numbers)[2], (*numbers)[3], (*numbers)[4]);
    }
    Answer("ok %s %s%s%s%s", program, confirmed,
           putBack ? " put back the calibration before the one a check did not confirm (it ended "
                     "before a touch did)"
                   : "",
           putBack && note[0] ? ": " : "", putBack ? note : "");
    return true;
}
