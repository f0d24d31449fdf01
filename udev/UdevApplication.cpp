#include "UdevApplication.h"

#include "job/Messages.h"
#include "job/SessionCompositor.h"
#include "mapping/MappingRecord.h"
#include "mapping/ServerSurvey.h"

#include <cstdio>
#include <cstdlib>

bool PlanUdevRule(Display *d, const ApplyOptions &options, const Calibration &calibration,
                  UdevPlan &plan, ApplyProblem &problem) {
    plan = UdevPlan{};
    // The monitor the panel is calibrated on, and how it is turned: the
    // rule carries the turn where the compositor does not make it itself.
    ServerSurvey survey{};
    SurveyRequest request;
    request.program = options.profile->programName;
    request.names = true;
    request.outputs = true;
    SurveyServer(d, request, survey);
    MappedMonitor monitor;
    char layout[1024];
    const bool mapped =
        MonitorOfPanel(survey.layout, options, monitor, layout, sizeof layout, problem);
    plan.record = mapped && MonitorToRecord(survey.layout, options, monitor.place);
    std::snprintf(plan.monitor, sizeof plan.monitor, "%s", monitor.place.name);
    plan.monitorRecord = survey.monitorRecord;
    FreeServerSurvey(survey);
    return mapped &&
           PlanUdevRuleFor(options, calibration, monitor,
                           CompositorToldOrSeen(options.compositor, d), layout, plan, problem);
}

void RecordUdevMonitor(Display *d, const UdevPlan &plan) {
    // Where the panel is calibrated, for the calibration programs on
    // Xwayland to calibrate there too.
    if (plan.record) {
        WriteMonitorRecord(d, plan.monitorRecord, plan.monitor);
        // Xlib may hold requests back in its buffer; the sync sends them and waits for the server,
        // so the record is there before the program goes on to exit.
        XSync(d, False);
    }
}

void PrintUdevRule(Display *d, const ApplyOptions &options, const Calibration &calibration,
                   bool standardOutputOpen) {
    ApplyProblem problem;
    UdevPlan plan;
    if (!PlanUdevRule(d, options, calibration, plan, problem))
        Fail("%s", problem.text);
    std::fwrite(plan.rule, 1, plan.length, stdout);
    FreeUdevPlan(plan);
    FinishStandardOutput(standardOutputOpen);
    std::exit(Applied);
}
