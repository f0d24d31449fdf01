/*
 * Runs the touch check on the calibration already in effect and turns its outcome into a message
 * and an exit status. The data file's calibration is read first, then compared with what the panel
 * or the kept rule holds, and the plan made for that comparison also gives the area for the
 * crosses. RuleArea and PanelArea do the comparing for the two stacks; both end the program on a
 * mismatch, so an area that is returned belongs to a calibration in effect.
 */
#include "CalibrationTrial.h"

#include "CheckText.h"
#include "apply/Application.h"
#include "check/TouchCheck.h"
#include "job/CalibrationSource.h"
#include "job/Messages.h"
#include "mapping/PanelMapping.h"
#include "state/DataFileBytes.h"
#include "text/PrintableText.h"
#include "text/Translation.h"
#include "udev/UdevApplication.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The kept rule's bytes: at file scope, too large for the stack.
FileBytes keptRule;

// Where the test's crosses go for the rule in effect, under the compositor
// it is for; fails where the rule kept is not the data file's.
ScreenArea RuleArea(Display *d, const ApplyOptions &options, bool xwayland,
                    const Calibration &calibration) {
    const char *program = options.profile->programName;
    if (!xwayland)
        Fail(_("a rule is tested under the Wayland compositor it is for: run zelcal-apply --udev "
               "--check %s in its session"),
             program);
    ApplyProblem problem;
    UdevPlan plan;
    if (!PlanUdevRule(d, options, calibration, plan, problem))
        Fail("%s", problem.text);
    const PathBuffer rule = RulePathOf(*options.profile);
    const int error = ReadDataFileBytes(rule.text, keptRule);
    // The sizes are compared before the bytes, so memcmp stays within both buffers. A rule that is
    // absent or cannot be read counts as different, and so does one that differs by a single byte.
    const bool same = error == 0 && keptRule.present && keptRule.size == plan.length &&
                      std::memcmp(keptRule.bytes, plan.rule, plan.length) == 0;
    // Copied out before the plan is freed, as the comparison above was made before it too.
    const ScreenArea area = plan.area;
    FreeUdevPlan(plan);
    if (!same)
        Fail(
            _("%s is not the rule %s gives: the calibration confirmed is not in effect, and a test "
              "would say nothing of it; put it in effect with: zelcal-apply --udev %s, then test "
              "it"),
            rule.text, DataFilePathOf(*options.profile).text, program);
    return area;
}

// The same on X, where the panel must hold the matrix the data file gives.
ScreenArea PanelArea(Display *d, const ApplyOptions &options, const Calibration &calibration,
                     int &panel) {
    ApplyProblem problem;
    Application planned;
    // PlanOnly matters here: applying the matrix first would make the comparison below hold by
    // itself, and the test would prove nothing.
    if (!ApplyToPanel(d, options, calibration, nullptr, planned, problem, ApplyStep::PlanOnly))
        Fail("%s", problem.text);
    if (!HoldsMatrix(planned.panel, planned.matrix))
        Fail(
            _("'%s' is not mapped as %s gives: the calibration confirmed is not in effect, and a "
              "test would say nothing of it; put it in effect with: zelcal-apply %s, then test it"),
            PrintableText(planned.panel.name).text, DataFilePathOf(*options.profile).text,
            options.profile->programName);
    panel = planned.panel.id;
    return planned.place.area;
}

} // namespace

void TestCalibrationInEffect(Display *d, const ApplyOptions &options, bool xwayland,
                             bool standardOutputOpen) {
    ApplyProblem problem;
    Calibration calibration;
    if (!ReadCalibration(options, calibration, problem))
        Fail("%s", problem.text);
    CheckSetup setup{};
    // Under a compositor its touches come through stand-ins of its own.
    setup.panel = -1;
    // PanelArea also writes the panel's id into setup.panel, so on X only that device's touches
    // count. RuleArea leaves the -1 set above.
    setup.area = options.udev ? RuleArea(d, options, xwayland, calibration)
                              : PanelArea(d, options, calibration, setup.panel);
    // The crosses are placed from the area, so it has to be known by now.
    CheckTargets(setup.area, setup.targets);
    setup.seconds = options.checkSeconds;
    setup.trial = true;
    ReadCheckText();
    const CheckOutcome outcome = RunTouchCheck(d, setup);
    char why[256];
    OutcomeText(outcome, why, sizeof why);
    // Kept is the one outcome that ends with the Applied status; the others go through Fail.
    if (outcome.kind == CheckOutcome::Kept) {
        std::printf(_("%s: the calibration in effect holds: %s; nothing changed\n"), Me, why);
        FinishStandardOutput(standardOutputOpen);
        std::exit(Applied);
    }
    // Only a miss says something about the calibration, so only here is the user told to calibrate
    // again. An end such as the countdown or the e key leaves it untested.
    if (outcome.kind == CheckOutcome::Missed)
        Fail(_("the calibration in effect is off: %s; nothing changed; calibrate again with: "
               "zelcal"),
             why);
    Fail(_("the calibration in effect was not tested: %s; nothing changed"), why);
}
