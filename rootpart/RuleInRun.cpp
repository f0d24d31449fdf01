/*
 * Turns calibration bytes into a udev rule and puts it in effect from /run. PlanRule builds the
 * plan from what the session already holds; PutRuleInRun compares it with the rule kept in /etc,
 * then writes it and adds the panel again. Each path through PutRuleInRun sends one answer, and it
 * returns false exactly where that answer begins with "fail".
 */
#include "RuleInRun.h"

#include "RootSession.h"
#include "confirm/RecordedCalibration.h"
#include "job/CalibrationSource.h"
#include "job/FullFolder.h"
#include "udev/PanelAddedAgain.h"

#include <climits>
#include <cstring>

bool PlanRule(const FileBytes &data, UdevPlan &plan, ApplyProblem &problem) {
    Calibration calibration;
    // Emptied before the first return, so a refused calibration leaves no earlier plan behind.
    plan = UdevPlan{};
    if (!CalibrationOfBytes(session.options, data, "", calibration, problem))
        return false;
    char layout[1024];
    const MappedMonitor monitor = Monitor(layout, sizeof layout);
    RefreshPanel();
    // The turn is the rule's where the user's compositor does not make it.
    return PlanRuleForPanel(session.kernel, session.byPort, calibration, monitor,
                            session.place.compositor, layout, plan, problem);
}

bool PutRuleInRun(const FileBytes &data, const char *what, bool unlessKept) {
    UdevPlan plan;
    ApplyProblem problem;
    if (!PlanRule(data, plan, problem)) {
        Answer("fail %s", problem.text);
        return false;
    }
    // Where the rule kept in /etc is this one already, libinput has it.
    FileBytes kept{};
    ReadDataFileBytes(RulePathOf(*session.profile).text, kept);
    // The sizes are compared first, so memcmp stays within the kept bytes.
    if (unlessKept && kept.present && kept.size == plan.length &&
        std::memcmp(kept.bytes, plan.rule, plan.length) == 0) {
        FreeUdevPlan(plan);
        Answer("ok 0");
        return true;
    }
    const PathBuffer run = RunRulePathOf(*session.profile);
    if (int error = InstallUdevRule(plan, run.text)) {
        char full[PATH_MAX + 32];
        Answer("fail cannot write %s: %s%s", run.text, std::strerror(error),
               FullFolderWords(run.text, error, full, sizeof full));
        FreeUdevPlan(plan);
        return false;
    }
    // The plan is freed only after this call, which still needs its panel and matrix.
    const RuleEffect effect = AddPanelAgain(*plan.panel, plan.matrix);
    FreeUdevPlan(plan);
    // On this failure the rule stays written in /run.
    if (effect.kind == RuleEffect::Other) {
        Answer("fail wrote %s, but udev gives the panel the matrix \"%s\", not the one of %s: "
               "another rule sets its own",
               run.text, effect.found, what);
        return false;
    }
    Answer("ok %d", effect.kind == RuleEffect::Later ? 1 : 0);
    return true;
}
