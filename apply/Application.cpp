#include "Application.h"

#include "MonitorLayout.h"
#include "PanelChoice.h"
#include "TransformationProperty.h"
#include "XErrorCatch.h"
#include "XorgConfigText.h"
#include "layout/AreaRecord.h"
#include "text/PrintableText.h"

bool ApplyToPanel(Display *d, const ApplyOptions &options, const Calibration &calibration,
                  std::FILE *config, Application &done, ApplyProblem &problem) {
    const InputDevice *panel = ChoosePanel(d, options.device, problem);
    if (XErrorCaught(problem) || !panel)
        return false;
    done.panel = *panel;

    // One matrix for it all: placed on the monitor, calibrated, turned.
    MappedMonitor monitor;
    bool found = MonitorOfPanel(d, options, monitor, done.layout, sizeof done.layout, problem);
    if (XErrorCaught(problem) || !found)
        return false;
    const CalibrationPlace &place = monitor.place;
    const ScreenArea &a = place.area;
    done.matrix = ComposedMatrix(
        PlacementMatrix(a.x, a.y, a.width, a.height, place.screenWidth, place.screenHeight),
        calibration.matrix, OrientationMatrix(monitor.rotation));

    if (options.printConfig) {
        if (!WriteXorgConfig(config, panel->name, calibration.source, done.layout, done.matrix))
            return Refuse(problem, "the name of '%s' cannot stand in a configuration file",
                          PrintableText(panel->name).text);
        return true;
    }
    bool hasMatrix = HasTransformationMatrix(d, panel->id);
    if (XErrorCaught(problem))
        return false;
    if (!hasMatrix)
        return Refuse(problem, "'%s' has no Coordinate Transformation Matrix property",
                      PrintableText(panel->name).text);
    done.changed = !(options.watch && TransformationMatrixIs(d, panel->id, done.matrix));
    if (done.changed)
        SetTransformationMatrix(d, panel->id, done.matrix);
    if (XErrorCaught(problem))
        return false;
    // Where the touches now arrive, for the calibration programs to
    // calibrate there and for the next run to keep to.
    if (options.profile && place.name[0]) {
        WriteAreaRecord(d, options.profile->programName, place.name);
        XSync(d, False);
    }
    return !XErrorCaught(problem);
}

bool ApplyOnce(Display *d, const ApplyOptions &options, Calibration &calibration, Application &done,
               ApplyProblem &problem) {
    ForgetXErrors();
    return ReadCalibration(options, calibration, problem) &&
           ApplyToPanel(d, options, calibration, nullptr, done, problem);
}
