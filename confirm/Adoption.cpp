/*
 * Takes a calibration as confirmed in one pass that ends the process. It opens the display, turns
 * away what cannot be applied, lets StartChecking fill the file-scope state, then records, applies
 * and keeps the calibration as a udev rule or an X matrix. Steps that fail leave through Fail or
 * an exit status, so each line can rely on those before it.
 */
#include "Adoption.h"

#include "CheckStart.h"
#include "KeptFiles.h"
#include "PrintedConfiguration.h"
#include "apply/Application.h"
#include "apply/XErrorCatch.h"
#include "apply/XInputVersion.h"
#include "job/CalibrationSource.h"
#include "job/Messages.h"
#include "state/StateFolder.h"
#include "text/DisplayNotOpened.h"
#include "text/Translation.h"
#include "udev/UdevApplication.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Too large for the stack, and at file scope: a static within the function
// would bring in the C++ runtime's guard.
CheckStart start;
// Handed to StartChecking and not read afterwards: the adoption needs only what `start` holds.
CheckedCalibration leftOver;

// Ends the program on an error, so a caller goes on only with the record written.
void Record(const char *program, const FileBytes &data) {
    if (int error = WriteConfirmedData(program, data))
        Fail(_("cannot write the record of %s in %s: %s"), program, StateFolderPath(),
             std::strerror(error));
}

} // namespace

void AdoptCalibration(const ApplyOptions &options, bool standardOutputOpen) {
    const char *program = options.profile->programName;
    const PathBuffer dataPath = DataFilePathOf(*options.profile);
    ApplyProblem problem;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        Fail("%s", DisplayNotOpenedText().text);
    CatchXErrors(false);
    if (!options.udev) {
        if (!HasXInput2(d))
            Fail(_("the X server has no XInput 2"));
        if (ServerIsXwayland(d, options)) {
            RefuseOnXwayland(options, problem);
            Fail("%s", problem.text);
        }
    }
    if (!StartChecking(d, options, start, leftOver, problem))
        Fail("%s", problem.text);
    if (start.note[0])
        Say("%s", start.note);
    // Asked after the note is said, so that a caller who may keep nothing still reads it.
    if (!start.mayKeep)
        Fail(_("only root may take %s as confirmed: as root, zelcal-apply --adopt %s%s"),
             dataPath.text, options.udev ? "--udev " : "", program);
    Calibration calibration;
    if (!ReadCalibration(options, calibration, problem))
        Fail("%s", problem.text);

    // The first half of the closing line: the X branch prints it before the path it wrote, the
    // udev branch hands it to KeepRuleNow.
    char said[PATH_MAX + 128];
    std::snprintf(said, sizeof said,
                  _("took the calibration of %s as confirmed, without a check; "), dataPath.text);
    if (options.udev) {
        UdevPlan plan;
        if (!PlanUdevRule(d, options, calibration, plan, problem))
            Fail("%s", problem.text);
        // Recorded first: from then on the watcher applies it, and what a
        // restart reads is made to agree.
        Record(program, start.now);
        RecordUdevMonitor(d, plan);
        if (!KeepRuleNow(options, plan, said))
            std::exit(Failed);
    } else {
        char *text = nullptr;
        std::size_t length = 0;
        // The text is made before the record is written: a configuration that cannot be made ends
        // the program with the confirmed data untouched by this branch.
        if (!KeptConfigurationText(d, options, calibration, text, length, problem))
            Fail("%s", problem.text);
        Record(program, start.now);
        Application done;
        if (!ApplyToPanel(d, options, calibration, nullptr, done, problem))
            Fail("%s", problem.text);
        char kept[PATH_MAX];
        // This path serves the messages only; WriteKeptConfiguration is given the profile, not the
        // path.
        KeptPathOf(*options.profile, Stack::X, kept, sizeof kept);
        if (int error = WriteKeptConfiguration(*options.profile, text, length))
            Fail(_("cannot write %s: %s"), kept, std::strerror(error));
        std::free(text);
        char others[2048];
        // Comes after this program's own file is written, so that a failed write leaves the other
        // programs' files as they were.
        TakeOthersOutOfEffect(*options.profile, Stack::X, others, sizeof others);
        std::printf(_("%s: %swrote %s%s%s\n"), Me, said, kept, others[0] ? "; " : "", others);
    }
    FinishStandardOutput(standardOutputOpen);
    std::exit(Applied);
}
