/*
 * Closes a check in one of three ways, working from the pending record and the plan made when it
 * began. Keeping writes the permanent file and the confirmed data, then removes the pending
 * record; a refusal, or a failure on that path, hands the record to PutPreviousBack.
 * EndWithoutItsRule belongs before the other two, since either of them could bring back a rule
 * that was removed during the check.
 */
#include "CheckEnding.h"

#include "CompositorOverride.h"
#include "KeptFiles.h"
#include "PreviousCalibration.h"
#include "PrintedConfiguration.h"
#include "RecordedCalibration.h"
#include "state/DataFileBytes.h"
#include "state/StateFolder.h"
#include "text/Translation.h"
#include "udev/UdevRule.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// Too large for the stack beside the check's own.
PendingCalibration ruleLeft;

} // namespace

bool KeepCheckedCalibration(Display *d, const ApplyOptions &options, CheckedCalibration &c,
                            char *said, std::size_t size) {
    const char *program = options.profile->programName;
    char kept[PATH_MAX];
    KeptPathOf(*options.profile, c.pending.stack, kept, sizeof kept);
    int error = 0;
    if (c.pending.stack == Stack::X) {
        // The configuration zelcal-apply --print-config prints, for the
        // panel the server adds at its next start.
        Calibration calibration;
        ApplyProblem problem;
        char *text = nullptr;
        std::size_t length = 0;
        // Both conversions must succeed before anything is written; if one fails, EINVAL gives the
        // message below an errno to word. `text` is then still null or whatever was made, and goes
        // to free either way.
        error = CalibrationOfBytes(options, c.pending.newData, "", calibration, problem) &&
                        KeptConfigurationText(d, options, calibration, text, length, problem)
                    ? WriteKeptConfiguration(*options.profile, text, length)
                    : EINVAL;
        std::free(text);
    } else {
        error = WriteKeptRule(options, c.plan);
    }
    // Each step runs only if those before it worked. The pending record goes last, so that a
    // program that dies earlier leaves it to undo from.
    if (!error)
        error = WriteConfirmedData(program, c.pending.newData);
    if (!error)
        error = RemovePendingCalibration(program);
    if (error) {
        char back[2048];
        PutPreviousBack(d, options, c.pending, back, sizeof back);
        std::snprintf(said, size,
                      _("could not keep it in %s: %s; put the previous calibration back%s%s"), kept,
                      std::strerror(error), back[0] ? ": " : "", back);
        return false;
    }
    // Kept: another program's kept calibration of the panel would have the
    // last word after a restart.
    char others[2048];
    // Comes once the record is gone, as nothing past this point is undone: a failure above leaves
    // the other programs' files alone.
    TakeOthersOutOfEffect(*options.profile, c.pending.stack, others, sizeof others);
    std::snprintf(said, size, _("wrote %s%s%s"), kept, others[0] ? "; " : "", others);
    return true;
}

void RefuseCheckedCalibration(Display *d, const ApplyOptions &options, CheckedCalibration &c,
                              const CheckOutcome &outcome, char *said, std::size_t size) {
    char why[256];
    OutcomeText(outcome, why, sizeof why);
    // What the compositor holds is asked before the rule goes.
    char override[1024] = "";
    // Asked only for a miss, since touches landing elsewhere can mean that another mapping is in
    // force, while a countdown or a key says nothing of one.
    if (c.pending.stack == Stack::Udev && c.plan.panel && outcome.kind == CheckOutcome::Missed)
        CompositorOverride(*c.plan.panel, c.plan.matrix, override, sizeof override);
    char back[2048];
    PutPreviousBack(d, options, c.pending, back, sizeof back);
    // An empty part brings no separator: reason A, no override and result B read "A; B".
    std::snprintf(said, size, _("put the previous calibration back: %s%s%s%s%s"), why,
                  override[0] ? "; " : "", override, back[0] ? "; " : "", back);
}

bool EndWithoutItsRule(Display *d, const ApplyOptions &options, CheckedCalibration &c, char *said,
                       std::size_t size) {
    if (c.pending.stack != Stack::Udev)
        return false;
    const PathBuffer run = RunRulePathOf(*options.profile);
    struct stat info;
    // lstat counts a symbolic link as there even when its target is missing. Only ENOENT means
    // gone; after any other error, such as EACCES, the check ends the usual way.
    if (lstat(run.text, &info) == 0 || errno != ENOENT)
        return false;
    // Everything back as before the check but the kept rule, which stays as
    // the removal left it.
    PendingCalibration &left = ruleLeft;
    left = c.pending;
    char kept[PATH_MAX];
    // The kept rule is read again, so that what is put back is its present state. If that fails,
    // the bytes saved at the start are used.
    if (ReadDataFileBytes(KeptPathOf(*options.profile, Stack::Udev, kept, sizeof kept),
                          left.previousKept) != 0)
        left.previousKept = c.pending.previousKept;
    char back[2048];
    PutPreviousBack(d, options, left, back, sizeof back);
    std::snprintf(said, size,
                  _("kept nothing: the check's rule %s was removed while it ran, and no rule was "
                    "put back; the data file is as it was before the check%s%s"),
                  run.text, back[0] ? "; " : "", back);
    return true;
}
