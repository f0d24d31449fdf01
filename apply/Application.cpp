/*
 * Applies a calibration to a touch panel on an X server. ApplyToPanel surveys the server once,
 * then picks the panel and its monitor from that survey and works out one matrix. It then prints
 * the configuration, stops with the plan in `done`, or hands `done` to CarryOutApplication, which
 * sets the matrix and records the panel. The survey is shared state: recording compares against
 * what it last read, so a survey has to come before CarryOutApplication.
 */
#include "Application.h"

#include "KeptXorgConfig.h"

#include "TransformationProperty.h"
#include "XErrorCatch.h"
#include "XorgConfigText.h"
#include "job/MonitorLayout.h"
#include "job/PanelChoice.h"
#include "mapping/LibinputMatrixText.h"
#include "mapping/MappingRecord.h"
#include "mapping/PanelMapping.h"
#include "mapping/ServerSurvey.h"
#include "text/PrintableText.h"
#include "text/Translation.h"

#include <cstring>

namespace {

// Refilled in place by every Survey call, so the list InputDevicesNow returns by reference changes
// with the next one.
ServerSurvey survey{};

void Survey(Display *d, const ApplyOptions &options) {
    SurveyRequest request;
    request.program = options.profile ? options.profile->programName : nullptr;
    request.names = true;
    request.outputs = true;
    request.devices = true;
    SurveyServer(d, request, survey);
}

// Where the touches now arrive, for the calibration programs to calibrate
// there and for the next run to keep to.
void Record(Display *d, const ApplyOptions &options, const CalibrationPlace &place,
            const InputDevice &panel) {
    if (MonitorToRecord(survey.layout, options, place))
        WriteMonitorRecord(d, survey.monitorRecord, place.name);
    if (survey.recordedPanel != panel.id)
        WritePanelRecord(d, survey.panelRecord, panel.id);
}

} // namespace

bool ApplyToPanel(Display *d, const ApplyOptions &options, const Calibration &calibration,
                  std::FILE *config, Application &done, ApplyProblem &problem, ApplyStep step) {
    Survey(d, options);
    // Checked before anything in the survey is used, since a refused request may have left it
    // incomplete.
    if (XErrorCaught(problem))
        return false;
    // Asked at every application: a watcher started before the compositor
    // had a panel must not set a matrix on the stand-in that comes with it.
    if (survey.xwayland)
        return RefuseOnXwayland(options, problem);
    const InputDevice *panel = ChoosePanel(survey.devices, options.device, problem);
    if (!panel)
        return false;
    done.panel = *panel;

    // One mapping for it all: placed on the monitor, calibrated, turned.
    MappedMonitor monitor;
    if (!MonitorOfPanel(survey.layout, options, monitor, done.layout, sizeof done.layout, problem))
        return false;
    if (!KeptServerMatrix(*panel, calibration, monitor, done.matrix, problem))
        return false;
    // Returns before `place` and `changed` are filled in: after --print-config only the panel,
    // layout and matrix in `done` hold values.
    if (options.printConfig)
        return WriteKeptXorgConfig(config, *panel, calibration, monitor, done.layout, problem);
    bool hasMatrix = HasTransformationMatrix(d, panel->id);
    if (XErrorCaught(problem))
        return false;
    if (!hasMatrix)
        return Refuse(problem, _("'%s' has no Coordinate Transformation Matrix property"),
                      PrintableText(panel->name).text);
    done.place = monitor.place;
    // Without --watch this is always true, so a one-shot run sets the matrix even where it is
    // already in effect.
    done.changed = !(options.watch && HoldsMatrix(*panel, done.matrix));
    return step == ApplyStep::PlanOnly || CarryOutApplication(d, options, done, problem);
}

bool CarryOutApplication(Display *d, const ApplyOptions &options, Application &done,
                         ApplyProblem &problem) {
    // An unchanged matrix skips only the setting; the panel and monitor are still recorded below.
    if (done.changed)
        SetTransformationMatrix(d, done.panel.id, done.matrix);
    // A mapping that was never made is not recorded.
    if (XErrorCaught(problem))
        return false;
    if (options.profile) {
        Record(d, options, done.place, done.panel);
        // Waits for the server to answer the record writes, so that an error of theirs is caught
        // by the check below and not by a later step's.
        XSync(d, False);
    }
    return !XErrorCaught(problem);
}

bool RefuseOnXwayland(const ApplyOptions &options, ApplyProblem &problem) {
    // With --output DP-1 and the program zelcals the command ends in "--udev --output DP-1
    // zelcals"; without --output the three strings are empty and the name follows --udev directly.
    Refuse(problem,
           _("this X server is Xwayland: the Wayland compositor owns the panel, and a matrix set "
             "here would calibrate nothing; calibrate it with: zelcal-apply --udev %s%s%s"),
           options.output ? "--output " : "", options.output ? options.output : "",
           options.output ? " " : "");
    std::size_t used = std::strlen(problem.text);
    std::snprintf(problem.text + used, sizeof problem.text - used, "%s",
                  options.profile ? options.profile->programName : CalibrationNames());
    problem.lasting = true;
    return false;
}

bool ServerIsXwayland(Display *d, const ApplyOptions &options) {
    Survey(d, options);
    return survey.xwayland;
}

const DeviceList &InputDevicesNow(Display *d, const ApplyOptions &options) {
    Survey(d, options);
    return survey.devices;
}
