/*
 * Without the udev option nothing is surveyed or recorded; otherwise one survey supplies both the
 * layout to choose from and the record to write, and is freed either way.
 */
#include "XwaylandMonitorRecord.h"

#include "JobRun.h"
#include "mapping/MappingRecord.h"
#include "mapping/ServerSurvey.h"

void RecordMonitorOnXwayland() {
    if (!run.options.udev)
        return;
    ServerSurvey survey{};
    SurveyRequest request;
    request.program = run.profile->programName;
    SurveyServer(run.d, request, survey);
    if (MonitorToRecord(survey.layout, run.options, run.monitor.place))
        WriteMonitorRecord(run.d, survey.monitorRecord, run.monitor.place.name);
    FreeServerSurvey(survey);
    XSync(run.d, False);
}
