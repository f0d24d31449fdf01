/*
 * Measures a calibration on the session's display and sets the panel's matrix, working on the
 * shared `run`. Data or map numbers become a Calibration first, which ApplyToPanel then puts in
 * effect; a recovered matrix skips that step and is set as stored. A matrix counts as changed only
 * once it was set without a problem. Problems stop the run with Back; a measurement that gives no
 * usable range stops it with Stays, after a Refuse step.
 */
#include "CalibrationRun.h"

#include "RootConversation.h"
#include "apply/Application.h"
#include "apply/TransformationProperty.h"
#include "apply/XErrorCatch.h"
#include "calib/CalibrationRange.h"
#include "confirm/CheckText.h"
#include "job/CalibrationSource.h"
#include "job/Messages.h"
#include "screen/CalibrationScreen.h"
#include "screen/MappingInUse.h"
#include "text/Translation.h"

#include <cstdio>
#include <cstring>

namespace {

// Held at file level because the calibration screen is handed a function without arguments;
// Calibrate refreshes it before the screen runs.
std::optional<CalibData> confirmedNow;
std::optional<CalibData> ConfirmedNow() {
    return confirmedNow;
}

} // namespace

Calibration CalibrationOf(const std::optional<CalibData> &data) {
    Calibration calibration;
    ApplyProblem problem;
    const PathBuffer path = DataFilePathOf(*run.profile);
    if (!CalibrationOfData(*run.profile, data, path.text, "", calibration, problem))
        Stop(Back, "%s", problem.text);
    return calibration;
}

Calibration MapCalibrationOf(const std::optional<MapNumbers> &map) {
    Calibration calibration;
    ApplyProblem problem;
    const PathBuffer path = DataFilePathOf(*run.profile);
    if (!CalibrationOfMap(map, path.text, "", calibration, problem))
        Stop(Back, "%s", problem.text);
    return calibration;
}

Calibration ConfirmedCalibration() {
    return run.profile->wholeMap ? MapCalibrationOf(run.confirmedMap)
                                 : CalibrationOf(run.confirmed);
}

void SetMatrix(const std::optional<CalibData> &data) {
    SetMatrixFor(CalibrationOf(data));
}

void SetMatrixFor(const Calibration &calibration) {
    if (run.options.udev)
        return;
    // A copy, since its device is pointed at the local `id`, which ends with this call. The number
    // keeps to the panel already chosen, where a name could fit two.
    ApplyOptions options = run.options;
    char id[16];
    std::snprintf(id, sizeof id, "%d", run.panel.id);
    options.device = id;
    Application done;
    ApplyProblem problem;
    ForgetXErrors();
    if (!ApplyToPanel(run.d, options, calibration, nullptr, done, problem))
        Stop(Back, "%s", problem.text);
    run.matrixChanged = true;
    if (!run.recovered)
        return;
    // The matrix found was that of a check that ended early, whose files
    // the root part just put back: the confirmed calibration's is the one
    // an ending puts back.
    run.panel.hasMatrix = true;
    for (int i = 0; i < 9; ++i)
        run.panel.matrix[i] = static_cast<float>(done.matrix.m[i]);
    run.recovered = false;
}

void SetRecoveredMatrix() {
    // Cleared first: from here on the recovered matrix is the one to put back, and a later
    // SetMatrixFor must not replace it with its own.
    run.recovered = false;
    if (run.options.udev)
        return;
    TransformationMatrix matrix;
    for (int i = 0; i < 9; ++i)
        matrix.m[i] = run.recoveredMatrix[i];
    ForgetXErrors();
    SetTransformationMatrix(run.d, run.panel.id, matrix);
    ApplyProblem problem;
    if (XErrorCaught(problem))
        Stop(Back, "%s", problem.text);
    run.matrixChanged = true;
    run.panel.hasMatrix = true;
    std::memcpy(run.panel.matrix, run.recoveredMatrix, sizeof run.panel.matrix);
}

CalibData Calibrate() {
    ReadCheckText();
    calibrationProfile = run.profile;
    calibrationCaller = Me;
    const PathBuffer data = DataFilePathOf(*run.profile);
    calibrationDataPath = data.text;
    confirmedNow = run.confirmed;
    CalibrationTouches touches{};
    char answer[4096];
    switch (RunCalibrationScreen(run.d, run.confirmed, ConfirmedNow, touches)) {
    case ScreenEnd::Touched:
        break;
    case ScreenEnd::Cancelled:
        // Neither this case nor the next breaks: Stop ends the run, so only Touched goes on to the
        // computation. What comes back in `answer` is not read.
        Asked(StepKind::Refuse, answer, sizeof answer);
        Stop(Stays, _("the calibration was cancelled with the e key: the calibration in effect "
                      "stays as it was"));
    case ScreenEnd::Refused:
        Asked(StepKind::Refuse, answer, sizeof answer);
        Stop(Stays, _("the calibration in effect stays as it was"));
    }
    // Stays zeroed without a confirmed calibration, and is then passed as a null pointer: zeros
    // would read as limits of 0 to 0.
    CalibrationRange current{};
    if (run.confirmed)
        current = RangeOf(*run.confirmed);
    const CalibrationRange range = ComputeCalibration(
        *run.profile, calibrationArea.width, calibrationArea.height, touches.minx, touches.maxx,
        touches.miny, touches.maxy, run.confirmed ? &current : nullptr);
    if (RangeTooNarrow(*run.profile, range)) {
        Asked(StepKind::Refuse, answer, sizeof answer);
        Stop(Stays,
             _("calibration range is empty, nothing written: the calibration in effect stays "
               "as it was"));
    }
    return {range.minx, range.maxx, range.miny, range.maxy, 1};
}
