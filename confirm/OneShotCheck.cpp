/*
 * Carries a one-shot run from opening the display to the program's exit. StartChecking fills
 * `start` and `c`; a calibration already confirmed is then applied or tested at once, while a new
 * or resumed one goes through BeginCheckedCalibration, RunTouchCheck and one of the endings that
 * keep or refuse it. While the check runs, PutBackOnLoss stands ready for a lost display, and it
 * reaches the calibration through file-scope pointers since it takes no arguments.
 */
#include "OneShotCheck.h"

#include "CalibrationTrial.h"
#include "CheckBegin.h"
#include "CheckEnding.h"
#include "CheckGuard.h"
#include "CheckStart.h"
#include "CheckText.h"
#include "KeptFiles.h"
#include "PreviousCalibration.h"
#include "RecordedCalibration.h"
#include "apply/Application.h"
#include "apply/OneShotApplication.h"
#include "apply/XErrorCatch.h"
#include "apply/XInputVersion.h"
#include "job/CalibrationSource.h"
#include "job/Messages.h"
#include "text/DisplayNotOpened.h"
#include "text/Translation.h"
#include "udev/UdevApplication.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The calibration a check is about, for a lost display to put back.
const ApplyOptions *checkedOptions = nullptr;
// Both pointers must be set before PutBackOnLoss is registered, as it follows them without a test.
CheckedCalibration *checked = nullptr;
// A one-shot run's, too large for the stack, and at file scope: a static
// within the function would bring in the C++ runtime's guard.
CheckStart oneShotStart;
CheckedCalibration oneShotCheck;

// The text returned is static because it is read after this function has ended. It begins with a
// space and goes on from a sentence already begun: " during the check; put the previous
// calibration back: ...".
const char *PutBackOnLoss() {
    static char said[2048];
    char done[1536];
    // The server is gone, and its matrix with it: the files go back.
    PutPreviousBack(nullptr, *checkedOptions, checked->pending, done, sizeof done);
    std::snprintf(said, sizeof said, _(" during the check; put the previous calibration back%s%s"),
                  done[0] ? ": " : "", done);
    return said;
}

} // namespace

CheckSetup CheckSetupOf(const ApplyOptions &options, const CheckedCalibration &c) {
    CheckSetup setup{};
    setup.area = c.area;
    CheckTargets(c.area, setup.targets);
    setup.seconds = options.checkSeconds;
    setup.panel = c.panel;
    setup.replugExpected = c.replug;
    return setup;
}

void ApplyChecked(const ApplyOptions &options, bool standardOutputOpen) {
    const char *program = options.profile->programName;
    const PathBuffer dataPath = DataFilePathOf(*options.profile);
    ApplyProblem problem;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        Fail("%s", DisplayNotOpenedText().text);
    CatchXErrors(false);
    // Asked for --udev as well: there it refuses nothing at this point, but further down a new
    // rule can be checked only where this is true.
    const bool xwayland = ServerIsXwayland(d, options);
    if (!options.udev) {
        if (!HasXInput2(d))
            Fail(_("the X server has no XInput 2"));
        // Its devices there are the compositor's stand-ins: a matrix set on
        // them would calibrate nothing, whatever the success said.
        if (xwayland) {
            RefuseOnXwayland(options, problem);
            Fail("%s", problem.text);
        }
    }

    CheckStart &start = oneShotStart;
    CheckedCalibration &c = oneShotCheck;
    if (!StartChecking(d, options, start, c, problem))
        Fail("%s", problem.text);
    if (start.note[0])
        Say("%s", start.note);
    // A resumed check skips all these choices and refusals and goes straight to being begun again.
    if (!start.resumed) {
        if (SameCalibrationOf(options, start.now, start.confirmed)) {
            if (options.check)
                TestCalibrationInEffect(d, options, xwayland, standardOutputOpen);
            Calibration calibration;
            if (!ReadCalibration(options, calibration, problem))
                Fail("%s", problem.text);
            if (options.udev) {
                UdevPlan plan;
                if (!PlanUdevRule(d, options, calibration, plan, problem))
                    Fail("%s", problem.text);
                // Before KeepRuleNow, which frees the plan whether it succeeds or not.
                RecordUdevMonitor(d, plan);
                const bool took = KeepRuleNow(options, plan, "");
                FinishStandardOutput(standardOutputOpen);
                std::exit(took ? Applied : Failed);
            }
            ApplyOnX(d, options, calibration, standardOutputOpen);
        }
        const char *udev = options.udev ? "--udev " : "";
        // The narrower case comes first: the next test is true for it too, and would hide the
        // advice about --adopt.
        if (!start.mayKeep && !start.recorded)
            Fail(_("%s holds a calibration no touch has confirmed, and none was ever confirmed "
                   "here; "
                   "as root, zelcal-apply %s%s shows the check that keeps it, and zelcal-apply "
                   "--adopt %s%s takes it as it is where it was measured elsewhere"),
                 dataPath.text, udev, program, udev, program);
        if (!start.mayKeep)
            Fail(
                _("%s holds a calibration no touch has confirmed yet; it is applied with the check "
                  "that keeps it or puts the previous one back, which only root may do: as root, "
                  "zelcal-apply %s%s"),
                dataPath.text, udev, program);
        if (options.udev && !xwayland)
            Fail(_("%s holds a calibration no touch has confirmed yet, and a rule is checked under "
                   "the Wayland compositor it is for: run zelcal-apply --udev %s in its session"),
                 dataPath.text, program);
    }

    if (!BeginCheckedCalibration(d, options, start.confirmed, start.recorded, start.now,
                                 start.resumed, c, problem))
        Fail("%s", problem.text);
    // The descriptor is held through the whole check; each ending below closes it only after the
    // calibration has been kept or put back.
    const int guard = GuardCheck(options, start.lock);
    // From here on, whatever ends the check puts the previous calibration
    // back first.
    checkedOptions = &options;
    checked = &c;
    // Registered only now that there is something to put back and both pointers are set.
    BeforeLosingConnection(PutBackOnLoss);
    ReadCheckText();
    const CheckOutcome outcome = RunTouchCheck(d, CheckSetupOf(options, c));
    char said[4096];
    // Asked before the outcome is looked at, so this ending comes first even where the touches
    // would have kept the calibration.
    if (EndWithoutItsRule(d, options, c, said, sizeof said)) {
        BeforeLosingConnection(nullptr);
        close(guard);
        Fail("%s", said);
    }
    if (outcome.kind == CheckOutcome::Kept) {
        char why[256];
        OutcomeText(outcome, why, sizeof why);
        const bool kept = KeepCheckedCalibration(d, options, c, said, sizeof said);
        // Taken back as soon as the calibration is settled: a display lost after this point would
        // otherwise put the previous one back over the one just kept.
        BeforeLosingConnection(nullptr);
        close(guard);
        if (!kept)
            Fail("%s", said);
        std::printf(_("%s: kept the new calibration: %s; %s\n"), Me, why, said);
        FinishStandardOutput(standardOutputOpen);
        std::exit(Applied);
    }
    // Every outcome other than Kept comes here, and the program then ends through Fail with what
    // was said.
    RefuseCheckedCalibration(d, options, c, outcome, said, sizeof said);
    BeforeLosingConnection(nullptr);
    close(guard);
    Fail("%s", said);
}
