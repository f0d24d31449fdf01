/*
 * Puts a new calibration in effect for the length of a check, with what is needed to undo it
 * written down first. BeginCheckedCalibration starts the pending record in c.pending; BeginOnX or
 * BeginOnUdev completes it, writes it to disk and only then changes the matrix or the rule in
 * /run. If either fails, the record is read back from disk and PutPreviousBack works from it.
 */
#include "CheckBegin.h"

#include "KeptFiles.h"
#include "PreviousCalibration.h"
#include "RecordedCalibration.h"
#include "apply/Application.h"
#include "job/Messages.h"
#include "state/DataFileBytes.h"
#include "state/StateFolder.h"
#include "text/PrintableText.h"
#include "text/Translation.h"
#include "udev/PanelAddedAgain.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// A read error refuses the check, since without these bytes the kept file could not be put back
// later.
bool ReadKept(const char *path, FileBytes &kept, ApplyProblem &problem) {
    if (int error = ReadDataFileBytes(path, kept))
        return Refuse(problem, _("cannot read %s: %s"), path, std::strerror(error));
    return true;
}

bool BeginOnX(Display *d, const ApplyOptions &options, const Calibration &calibration, bool resumed,
              CheckedCalibration &c, ApplyProblem &problem) {
    Application done;
    if (!ApplyToPanel(d, options, calibration, nullptr, done, problem, ApplyStep::PlanOnly))
        return false;
    c.area = done.place.area;
    c.panel = done.panel.id;
    c.replug = false;
    PendingCalibration &p = c.pending;
    p.stack = Stack::X;
    // On a resumed check the panel may still hold the matrix under test. Saving that as the
    // previous one would lose the matrix to go back to.
    if (!resumed) {
        p.panel = done.panel.id;
        p.hadMatrix = done.panel.hasMatrix;
        std::memcpy(p.previousMatrix, done.panel.matrix, sizeof p.previousMatrix);
        char conf[PATH_MAX];
        if (!ReadKept(KeptPathOf(*options.profile, Stack::X, conf, sizeof conf), p.previousKept,
                      problem))
            return false;
    }
    // Written before the matrix changes: a program that dies between the two leaves a record to
    // undo from.
    if (int error = WritePendingCalibration(options.profile->programName, p))
        return Refuse(problem, _("cannot write the record of the check in %s: %s"),
                      StateFolderPath(), std::strerror(error));
    done.changed = true;
    return CarryOutApplication(d, options, done, problem);
}

bool BeginOnUdev(Display *d, const ApplyOptions &options, const Calibration &calibration,
                 bool resumed, CheckedCalibration &c, ApplyProblem &problem) {
    // The plan goes into `c`, not a local, because KeepCheckedCalibration writes the kept rule
    // from it.
    if (!PlanUdevRule(d, options, calibration, c.plan, problem))
        return false;
    c.area = c.plan.area;
    c.panel = -1;
    c.replug = false;
    PendingCalibration &p = c.pending;
    p.stack = Stack::Udev;
    // Taken afresh on a resumed check too, as a panel plugged in again can get another syspath.
    std::snprintf(p.device, sizeof p.device, "%s", c.plan.panel->syspath);
    if (!resumed && !ReadKept(RulePathOf(*options.profile).text, p.previousKept, problem))
        return false;
    if (int error = WritePendingCalibration(options.profile->programName, p))
        return Refuse(problem, _("cannot write the record of the check in %s: %s"),
                      StateFolderPath(), std::strerror(error));
    const PathBuffer run = RunRulePathOf(*options.profile);
    if (int error = InstallUdevRule(c.plan, run.text))
        return Refuse(problem, _("cannot write %s: %s"), run.text, std::strerror(error));
    RecordUdevMonitor(d, c.plan);
    // udev applies a rule when a device is added or changes, so the rule must be in /run before
    // the panel is added again.
    const RuleEffect effect = AddPanelAgain(*c.plan.panel, c.plan.matrix);
    const Printable name = PrintableText(c.plan.panel->name);
    switch (effect.kind) {
    case RuleEffect::Now:
        return true;
    case RuleEffect::Later:
        // No udev daemon to take it now: the user's replug is, while the
        // check waits.
        c.replug = true;
        std::printf(_("%s: wrote %s for '%s' (%s); no udev daemon runs to take it now: unplug the "
                      "panel and plug it in again, then touch the cross\n"),
                    Me, run.text, name.text, c.plan.panel->node);
        // The user has to act on this line while the check waits, and a stdout that is a pipe
        // would otherwise hold it back.
        std::fflush(stdout);
        return true;
    case RuleEffect::Other:
        break;
    }
    return Refuse(problem,
                  _("wrote %s and had '%s' (%s) added again, but udev gives it the matrix \"%s\", "
                    "not the new one: another rule sets its own"),
                  run.text, name.text, c.plan.panel->node, PrintableText(effect.found).text);
}

} // namespace

bool BeginCheckedCalibration(Display *d, const ApplyOptions &options, const FileBytes &previous,
                             bool recorded, const FileBytes &now, bool resumed,
                             CheckedCalibration &c, ApplyProblem &problem) {
    Calibration calibration;
    // Read from the bytes handed in, so that what is applied is what is recorded as newData. A
    // failure here returns with nothing written.
    if (!CalibrationOfBytes(options, now, "", calibration, problem))
        return false;
    // Cleared on a resumed check too: only c.pending carries over from the one that ended early.
    c.plan = UdevPlan{};
    if (!resumed) {
        c.pending = PendingCalibration{};
        c.pending.previousData = previous;
        c.pending.newData = now;
        c.pending.recordKnown = true;
        // The same bytes serve twice: as the data to restore and, only where they were confirmed,
        // as the confirmed record.
        if (recorded)
            c.pending.recorded = previous;
    }
    const bool begun = options.udev ? BeginOnUdev(d, options, calibration, resumed, c, problem)
                                    : BeginOnX(d, options, calibration, resumed, c, problem);
    if (begun)
        return true;
    // Whatever was changed is changed back.
    PendingCalibration written;
    // Read from disk because a failure may come before the record was written; where none can be
    // read, nothing is undone. What `said` reports is dropped, as `problem` already has the
    // reason.
    if (ReadPendingCalibration(options.profile->programName, written) == 0) {
        char said[2048];
        PutPreviousBack(d, options, written, said, sizeof said);
    }
    return false;
}
