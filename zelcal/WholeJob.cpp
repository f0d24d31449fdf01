#include "WholeJob.h"

#include "CalibrationRun.h"
#include "CompositorMatrix.h"
#include "KeepingCheck.h"
#include "MatrixGuard.h"
#include "RootConversation.h"
#include "SessionLock.h"
#include "TurnedOutputMapping.h"
#include "WholeMapCalibration.h"
#include "XwaylandMonitorRecord.h"
#include "apply/Application.h"
#include "apply/XErrorCatch.h"
#include "apply/XInputVersion.h"
#include "confirm/CheckText.h"
#include "job/Messages.h"
#include "mapping/ServerSurvey.h"
#include "text/DisplayNotOpened.h"
#include "text/Translation.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// Where the endings show: the calibration area by the programs' rule, or
// the whole screen where the rule cannot tell.
void FindArea() {
    Screen *screen = ScreenOfDisplay(run.d, 0);
    run.area = {0, 0, screen->width, screen->height};
    ServerSurvey survey{};
    SurveyRequest request;
    request.names = true;
    request.outputs = true;
    SurveyServer(run.d, request, survey);
    AreaRequest area;
    area.wanted = run.options.output;
    area.names = true;
    const CalibrationPlace place = FindCalibrationArea(survey.layout, area);
    if (place.found == AreaFound::Chosen)
        run.area = place.area;
    FreeServerSurvey(survey);
}

} // namespace

void CalibrateFromStartToFinish(ZelcalOptions options) {
    run.lock = -1;
    run.guard = -1;
    run.kwinGuard = -1;
    run.matrixChanged = false;
    run.recovered = false;
    run.options = options.apply;
    // A root part that ended unasked is said in a line of zelcal's own, not
    // by the signal a write to it would bring.
    signal(SIGPIPE, SIG_IGN);
    run.d = XOpenDisplay(nullptr);
    if (!run.d) {
        const char *wayland = std::getenv("WAYLAND_DISPLAY");
        const char *display = std::getenv("DISPLAY");
        if (wayland && *wayland && !(display && *display))
            Fail(_("this Wayland session has no Xwayland, and the calibration window needs "
                   "Xwayland: turn it on in the compositor's settings"));
        Fail("%s", DisplayNotOpenedText().text);
    }
    CatchXErrors(false);
    ReadCheckText();
    FindArea();
    // Under a Wayland compositor its Xwayland shows the windows, and the
    // calibration is a udev rule for the compositor's libinput.
    run.options.udev = ServerIsXwayland(run.d, run.options);
    if (!run.options.udev && !HasXInput2(run.d))
        Stop(NotStarted, _("the X server has no XInput 2"));
    ApplyProblem problem;
    if (!FindPanel(run.d, run.options, run.panel, problem))
        Stop(NotStarted, "%s", problem.text);
    run.lock = TakeSessionLock();
    if (run.lock < 0) {
        // Said in one line alone: a window would cover the one that runs.
        run.d = nullptr;
        if (errno == EWOULDBLOCK)
            Stop(nullptr, _("another zelcal runs: one calibration at a time"));
        Stop(nullptr, _("cannot take zelcal's lock: %s"), std::strerror(errno));
    }
    StartRootPart();
    Identify();
    Place();
    // After a check that ended early, the matrix found is not the one to
    // put back, nor the one to guard: the one that check found is, else the
    // confirmed calibration's.
    if (run.recovered && run.hasRecoveredMatrix)
        SetRecoveredMatrix();
    else if (run.recovered)
        SetMatrixFor(ConfirmedCalibration());
    if (!run.options.udev)
        run.guard = GuardMatrix(run.panel, run.lock);
    RefuseAnUnmappedTurnedOutput();
    NoteCompositorMatrix(ConfirmedCalibration());
    char answer[4096];
    // Once more from here, with the same root part, where an ending's
    // touch asks to try again.
    for (;; Asked(StepKind::Again, answer, sizeof answer)) {
        Step assume{};
        assume.kind = StepKind::Assume;
        assume.matrixId = !run.options.udev && run.panel.hasMatrix ? run.panel.id : -1;
        std::memcpy(assume.matrix, run.panel.matrix, sizeof assume.matrix);
        ReplugFor(Asked(assume, answer, sizeof answer), ConfirmedCalibration());
        RecordMonitorOnXwayland();
        Step write{};
        write.kind = StepKind::Write;
        Calibration calibration;
        if (run.profile->wholeMap) {
            // The root part reads the touches from the panel itself and
            // fits the map: nothing is measured through the mapping in
            // effect.
            MapNumbers map{};
            if (!CalibrateWholeMap(map))
                continue;
            write.wholeMap = true;
            calibration = MapCalibrationOf(map);
        } else {
            SetMatrix(run.confirmed);
            const CalibData written = Calibrate();
            write.range = RangeOf(written);
            write.flag = written[4];
            calibration = CalibrationOf(written);
        }
        Asked(write, answer, sizeof answer);
        Step begin{};
        begin.kind = StepKind::Begin;
        begin.checkSeconds = options.apply.checkSeconds;
        const bool replug = ReplugFor(Asked(begin, answer, sizeof answer), calibration);
        SetMatrixFor(calibration);
        Check(options, calibration, replug);
    }
}
