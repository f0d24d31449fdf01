#include "WholeJob.h"

#include "ByHandCommands.h"
#include "EndingScreen.h"
#include "HelperLink.h"
#include "MatrixGuard.h"
#include "PanelFinding.h"
#include "SessionLock.h"
#include "WatcherAutostart.h"
#include "apply/Application.h"
#include "apply/TransformationProperty.h"
#include "apply/XErrorCatch.h"
#include "apply/XInputVersion.h"
#include "calib/CalibrationRange.h"
#include "check/TouchCheck.h"
#include "confirm/CompositorOverride.h"
#include "confirm/OneShotCheck.h"
#include "job/CalibrationSource.h"
#include "job/Messages.h"
#include "job/MonitorLayout.h"
#include "mapping/LibinputMatrixText.h"
#include "mapping/MappingRecord.h"
#include "mapping/PanelMapping.h"
#include "mapping/ServerSurvey.h"
#include "screen/CalibrationScreen.h"
#include "screen/MappingInUse.h"
#include "settings/MessageSettings.h"
#include "steps/StepOrder.h"
#include "text/DisplayNotOpened.h"
#include "udev/UdevRule.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// What the run has: the display and where its endings show, the root part,
// the panel, the program and the calibrations. At file scope, as they are
// large: a static within a function would bring in the C++ runtime's guard.
struct Run {
    Display *d;
    ScreenArea area; // where the endings show: the calibration area, as far as it is known
    HelperLink helper;
    int lock;
    int guard;          // the matrix's, on X
    bool matrixChanged; // zelcal set the panel's matrix, on X
    PanelIdentity panel;
    const PanelProfile *profile;
    ApplyOptions options;
    std::optional<CalibData> confirmed; // what the calibration is measured through
    MappedMonitor monitor;
    char layout[1024];
} run;

const char *const Kept = "The new calibration is kept";
const char *const Back = "The previous calibration is back";
const char *const Stays = "The calibration stays as it was";
const char *const NotStarted = "The touch panel was not calibrated";

// On X: the matrix the panel had before zelcal set one.
void RestoreMatrix() {
    if (!run.matrixChanged)
        return;
    ForgetXErrors();
    SetTransformationMatrix(run.d, run.panel.id,
                            run.panel.hasMatrix ? MatrixOfFloats(run.panel.matrix)
                                                : IdentityMatrix());
    XSync(run.d, False);
    run.matrixChanged = false;
}

[[noreturn]] void End(int status) {
    EndHelper(run.helper);
    ReleaseMatrixGuard(run.guard);
    std::exit(status);
}

// One line, the same on the screen where there is one to show it on, and
// the end.
[[noreturn]] __attribute__((format(printf, 2, 3))) void Stop(const char *title, const char *format,
                                                             ...) {
    char text[8192];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    Say("%s", text);
    std::fflush(stderr);
    if (run.d)
        RestoreMatrix();
    if (run.d && title)
        ShowEnding(run.d, run.area, title, text, 5);
    End(Failed);
}

// The answer's words after "ok "; stops on any other answer, or none.
const char *Asked(const Step &step, char *answer, std::size_t size) {
    char line[StepLineMax + 1];
    if (!FormatStep(step, line, sizeof line))
        Stop(Stays, "the %s step does not fit a line: the calibration in effect stays as it was",
             StepName(step.kind));
    if (!Send(run.helper, line, answer, size))
        Stop(Back,
             "the part of zelcal that runs as root ended unasked; the calibration last confirmed "
             "comes back");
    if (std::strncmp(answer, "fail ", 5) == 0)
        Stop(Back, "%s", answer + 5);
    if (std::strncmp(answer, "ok", 2) != 0)
        Stop(Back, "the part of zelcal that runs as root answered '%s' to '%s'", answer, line);
    return answer[2] ? answer + 3 : answer + 2;
}

const char *Asked(StepKind kind, char *answer, std::size_t size) {
    Step step{};
    step.kind = kind;
    return Asked(step, answer, size);
}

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

void StartRootPart() {
    char said[8192];
    char instead[2048];
    ByHandCommands(run.options.profile, run.options.udev, instead, sizeof instead);
    switch (StartHelper(run.options, run.helper, said, sizeof said)) {
    case HelperStart::Ready:
        return;
    case HelperStart::NoPolkit:
        Stop(NotStarted, "there is no polkit here (pkexec) to ask for root; instead, %s", instead);
    case HelperStart::NoAgent:
        Stop(NotStarted,
             "no polkit agent answers to ask for the password (no desktop session); instead, %s",
             instead);
    case HelperStart::Refused:
        Stop(Stays, "authentication refused or cancelled: the calibration in effect stays as it "
                    "was");
    case HelperStart::Failed:
        Stop(NotStarted, "%s",
             said[0] ? said : "the part of zelcal that runs as root did not start");
    }
}

// The panel told to the root part, which answers with the program that
// fits it and the calibration confirmed.
void Identify() {
    Step step{};
    step.kind = StepKind::Panel;
    step.udev = run.options.udev;
    if (std::strlen(run.panel.name) > PanelNameMax ||
        std::strlen(run.panel.node) >= sizeof step.node)
        Stop(NotStarted, "the panel's name or node is too long to be written in a configuration");
    std::snprintf(step.node, sizeof step.node, "%.39s", run.panel.node);
    std::snprintf(step.name, sizeof step.name, "%.200s", run.panel.name);
    char answer[8192];
    const char *said = Asked(step, answer, sizeof answer);
    char program[32];
    int used = 0;
    if (std::sscanf(said, "%31s%n", program, &used) != 1 || !(run.profile = ProfileNamed(program)))
        Stop(Back, "the part of zelcal that runs as root chose no program ('%s')", said);
    said += used;
    CalibData numbers{};
    int more = 0;
    if (std::sscanf(said, " %d %d %d %d %d%n", &numbers[0], &numbers[1], &numbers[2], &numbers[3],
                    &numbers[4], &more) == 5) {
        run.confirmed = numbers;
    } else if (std::sscanf(said, " none%n", &more) == 0 && more > 0) {
        run.confirmed.reset();
    } else {
        Stop(Back, "the part of zelcal that runs as root answered '%s' to 'panel'", said);
    }
    said += more;
    if (*said == ' ' && said[1])
        Say("%s", said + 1);
    run.options.profile = run.profile;
}

// The monitor the panel is mapped onto, as the root part is to know it.
void Place() {
    ServerSurvey survey{};
    SurveyRequest request;
    request.program = run.profile->programName;
    request.names = true;
    request.outputs = true;
    SurveyServer(run.d, request, survey);
    ApplyProblem problem;
    const bool mapped = MonitorOfPanel(survey.layout, run.options, run.monitor, run.layout,
                                       sizeof run.layout, problem);
    FreeServerSurvey(survey);
    if (!mapped)
        Stop(Stays, "%s", problem.text);
    run.area = run.monitor.place.area;
    Step step{};
    step.kind = StepKind::Place;
    const CalibrationPlace &place = run.monitor.place;
    step.screenWidth = place.screenWidth;
    step.screenHeight = place.screenHeight;
    step.area = place.area;
    step.rotation = run.monitor.rotation;
    step.monitors = place.monitors;
    step.reason = static_cast<int>(place.reason);
    step.asked = run.options.output != nullptr;
    // A name the root part would not take is said by its place alone.
    std::snprintf(step.monitor, sizeof step.monitor, "%.63s", place.name);
    if (std::strlen(place.name) > MonitorNameMax ||
        std::strspn(place.name,
                    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.:") !=
            std::strlen(place.name))
        step.monitor[0] = '\0';
    step.hasLibinput = !run.options.udev && run.panel.hasLibinputMatrix;
    std::memcpy(step.libinput, run.panel.libinputMatrix, sizeof step.libinput);
    char answer[256];
    Asked(step, answer, sizeof answer);
}

// The calibration of data file contents, as zelcal-apply makes it.
Calibration CalibrationOf(const std::optional<CalibData> &data) {
    Calibration calibration;
    ApplyProblem problem;
    const PathBuffer path = DataFilePathOf(*run.profile);
    if (!CalibrationOfData(*run.profile, data, path.text, "", calibration, problem))
        Stop(Back, "%s", problem.text);
    return calibration;
}

// On X: the panel's matrix for `data`, set by zelcal itself.
void SetMatrix(const std::optional<CalibData> &data) {
    if (run.options.udev)
        return;
    ApplyOptions options = run.options;
    char id[16];
    std::snprintf(id, sizeof id, "%d", run.panel.id);
    options.device = id;
    Application done;
    ApplyProblem problem;
    ForgetXErrors();
    if (!ApplyToPanel(run.d, options, CalibrationOf(data), nullptr, done, problem))
        Stop(Back, "%s", problem.text);
    run.matrixChanged = true;
}

// The user to plug the panel in again, where no udev daemon does it.
void SayReplug(const char *answer) {
    if (std::strcmp(answer, "1") == 0)
        std::printf("%s: no udev daemon runs to take the rule now: unplug the panel and plug it "
                    "in again%s\n",
                    Me, "");
    std::fflush(stdout);
}

std::optional<CalibData> confirmedNow;
std::optional<CalibData> ConfirmedNow() {
    return confirmedNow;
}

// The calibration screen, as the programs show it, and the data file it
// makes, as they make it.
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
        Asked(StepKind::Refuse, answer, sizeof answer);
        Stop(Stays, "the calibration was cancelled with the e key: the calibration in effect "
                    "stays as it was");
    case ScreenEnd::Refused:
        Asked(StepKind::Refuse, answer, sizeof answer);
        Stop(Stays, "the calibration in effect stays as it was");
    }
    CalibrationRange current{};
    if (run.confirmed)
        current = RangeOf(*run.confirmed);
    const CalibrationRange range = ComputeCalibration(
        *run.profile, calibrationArea.width, calibrationArea.height, touches.minx, touches.maxx,
        touches.miny, touches.maxy, run.confirmed ? &current : nullptr);
    if (RangeTooNarrow(*run.profile, range)) {
        Asked(StepKind::Refuse, answer, sizeof answer);
        Stop(Stays, "calibration range is empty, nothing written: the calibration in effect stays "
                    "as it was");
    }
    return {range.minx, range.maxx, range.miny, range.maxy, 1};
}

// What a compositor of this session sets of its own, where the check's touch
// missed under it.
void CompositorsOwn(const CalibData &data, char *text, std::size_t size) {
    text[0] = '\0';
    const TransformationMatrix matrix =
        InPanelFrame(CalibrationOf(data).matrix, OrientationMatrix(run.monitor.rotation));
    char rule[LibinputMatrixSize];
    if (!FormatLibinputMatrix(matrix, rule))
        return;
    // By its name: plugged in again, as the user may have, it has another
    // node.
    KernelPanels list{};
    if (ListKernelPanels(list))
        for (int i = 0; i < list.count && !text[0]; ++i)
            if (std::strcmp(list.panels[i].name, run.panel.name) == 0)
                CompositorOverride(list.panels[i], rule, text, size);
    FreeKernelPanels(list);
}

[[noreturn]] void Check(const ZelcalOptions &options, const CalibData &written, bool replug) {
    CheckSetup setup{};
    setup.area = run.monitor.place.area;
    CheckTargets(setup.area, *run.profile, setup.targets);
    setup.seconds = options.apply.checkSeconds;
    setup.panel = run.options.udev ? -1 : run.panel.id;
    setup.replugExpected = replug;
    const CheckOutcome outcome = RunTouchCheck(run.d, setup);
    char answer[8192];
    char why[256];
    OutcomeText(outcome, why, sizeof why);
    if (outcome.kind != CheckOutcome::Kept) {
        char own[1024] = "";
        if (run.options.udev && outcome.kind == CheckOutcome::Missed)
            CompositorsOwn(written, own, sizeof own);
        const char *said = Asked(StepKind::Refuse, answer, sizeof answer);
        Stop(Back, "put the previous calibration back: %s%s%s%s%s", why, own[0] ? "; " : "", own,
             said[0] ? "; " : "", said);
    }
    const char *said = Asked(StepKind::Keep, answer, sizeof answer);
    ReleaseMatrixGuard(run.guard);
    std::printf("%s: kept the new calibration: %s; %s\n", Me, why, said);
    if (options.autostart && run.options.udev) {
        std::printf("%s: under a Wayland compositor the rule itself keeps the calibration applied; "
                    "no watcher is started\n",
                    Me);
    } else if (options.autostart) {
        char path[4096];
        if (int error = WriteWatcherAutostart(run.options, path, sizeof path))
            Stop(Kept, "kept the new calibration, but cannot write %s: %s", path,
                 std::strerror(error));
        std::printf("%s: zelcal-apply --watch starts with every session: %s\n", Me, path);
    }
    std::fflush(stdout);
    char kept[8192];
    std::snprintf(kept, sizeof kept, "%s; %s", why, said);
    ShowEnding(run.d, run.area, Kept, kept, 5);
    End(Applied);
}

} // namespace

void CalibrateFromStartToFinish(ZelcalOptions options) {
    run.lock = -1;
    run.guard = -1;
    run.matrixChanged = false;
    run.options = options.apply;
    // A root part that ended unasked is said in a line of zelcal's own, not
    // by the signal a write to it would bring.
    signal(SIGPIPE, SIG_IGN);
    run.d = XOpenDisplay(nullptr);
    if (!run.d) {
        const char *wayland = std::getenv("WAYLAND_DISPLAY");
        const char *display = std::getenv("DISPLAY");
        if (wayland && *wayland && !(display && *display))
            Fail("this Wayland session has no Xwayland, and the calibration window needs "
                 "Xwayland: turn it on in the compositor's settings");
        Fail("%s", DisplayNotOpenedText().text);
    }
    CatchXErrors(false);
    ReadCheckText();
    FindArea();
    // Under a Wayland compositor its Xwayland shows the windows, and the
    // calibration is a udev rule for the compositor's libinput.
    run.options.udev = ServerIsXwayland(run.d, run.options);
    if (!run.options.udev && !HasXInput2(run.d))
        Stop(NotStarted, "the X server has no XInput 2");
    ApplyProblem problem;
    if (!FindPanel(run.d, run.options, run.panel, problem))
        Stop(NotStarted, "%s", problem.text);
    run.lock = TakeSessionLock();
    if (run.lock < 0) {
        // Said in one line alone: a window would cover the one that runs.
        run.d = nullptr;
        if (errno == EWOULDBLOCK)
            Stop(nullptr, "another zelcal runs: one calibration at a time");
        Stop(nullptr, "cannot take zelcal's lock: %s", std::strerror(errno));
    }
    StartRootPart();
    Identify();
    Place();
    if (!run.options.udev)
        run.guard = GuardMatrix(run.panel, run.lock);
    char answer[4096];
    SayReplug(Asked(StepKind::Assume, answer, sizeof answer));
    SetMatrix(run.confirmed);
    const CalibData written = Calibrate();
    Step write{};
    write.kind = StepKind::Write;
    write.range = RangeOf(written);
    write.flag = written[4];
    Asked(write, answer, sizeof answer);
    const char *begun = Asked(StepKind::Begin, answer, sizeof answer);
    const bool replug = std::strcmp(begun, "1") == 0;
    SayReplug(begun);
    if (run.options.udev) {
        // Where the panel is calibrated, for the calibration programs on
        // Xwayland to calibrate there too.
        ServerSurvey survey{};
        SurveyRequest request;
        request.program = run.profile->programName;
        SurveyServer(run.d, request, survey);
        if (MonitorToRecord(survey.layout, run.options, run.monitor.place))
            WriteMonitorRecord(run.d, survey.monitorRecord, run.monitor.place.name);
        FreeServerSurvey(survey);
        XSync(run.d, False);
    }
    SetMatrix(written);
    Check(options, written, replug);
}
