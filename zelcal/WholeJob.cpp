#include "WholeJob.h"

#include "ByHandCommands.h"
#include "HelperLink.h"
#include "PanelFinding.h"
#include "RootAccess.h"
#include "SessionLock.h"
#include "WatcherAutostart.h"
#include "apply/Application.h"
#include "apply/XErrorCatch.h"
#include "apply/XInputVersion.h"
#include "check/TouchCheck.h"
#include "confirm/CheckBegin.h"
#include "confirm/CheckEnding.h"
#include "confirm/CheckGuard.h"
#include "confirm/CheckStart.h"
#include "confirm/OneShotCheck.h"
#include "job/Messages.h"
#include "text/DisplayNotOpened.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HelperLink helper;
RootAccess rootAccess;

[[noreturn]] void End(int status) {
    EndHelper(helper);
    TakeBackRoot(rootAccess);
    std::exit(status);
}

// One line, the previous calibration staying or back, and the end.
[[noreturn]] __attribute__((format(printf, 1, 2))) void Stop(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    SayLine(format, arguments);
    va_end(arguments);
    End(Failed);
}

// The answer's words after "ok "; fails on any other answer, or none.
const char *Asked(const char *step, char *answer, std::size_t size) {
    if (!Step(helper, step, answer, size))
        Stop("the part of zelcal that runs as root ended unasked; the calibration last confirmed "
             "comes back");
    if (std::strncmp(answer, "fail ", 5) == 0)
        Stop("%s", answer + 5);
    if (std::strncmp(answer, "ok", 2) != 0)
        Stop("the part of zelcal that runs as root answered '%s' to '%s'", answer, step);
    return answer[2] ? answer + 3 : answer + 2;
}

void StartRootPart(ApplyOptions &options) {
    char said[8192];
    char instead[1024];
    ByHandCommands(options.profile, options.udev, instead, sizeof instead);
    switch (StartHelper(options, helper, said, sizeof said)) {
    case HelperStart::Ready:
        break;
    case HelperStart::NoPolkit:
        Stop("there is no polkit here (pkexec) to ask for root; instead, %s", instead);
    case HelperStart::NoAgent:
        Stop("no polkit agent answers to ask for the password (no desktop session); instead, %s",
             instead);
    case HelperStart::Refused:
        Stop("authentication refused or cancelled: the calibration in effect stays as it was");
    case HelperStart::Failed:
        Stop("%s", said[0] ? said : "the part of zelcal that runs as root did not start");
    }
    // "zelcalpu", then what it put back of a check that ended early.
    char *note = std::strchr(said, ' ');
    if (note)
        *note++ = '\0';
    options.profile = ProfileNamed(said);
    if (!options.profile)
        Stop("the part of zelcal that runs as root chose no program ('%s')", said);
    if (note && *note)
        Say("%s", note);
}

void Calibrate(const ApplyOptions &options) {
    char answer[8192];
    Asked("assume", answer, sizeof answer);
    const char *ran = Asked("calibrate", answer, sizeof answer);
    int status = 0, used = 0;
    std::sscanf(ran, "%d%n", &status, &used);
    const char *said = ran + used + (ran[used] == ' ');
    if (status == 2)
        Stop("the calibration was cancelled with the e key: the calibration in effect stays as "
             "it was");
    if (status != 0)
        Stop("%s ended with status %d%s%s: the calibration in effect stays as it was",
             options.profile->programName, status, *said ? ": " : "", said);
}

[[noreturn]] void Check(Display *d, const ZelcalOptions &options) {
    char answer[8192];
    const char *begun = Asked("begin", answer, sizeof answer);
    if (std::strcmp(begun, "same") == 0) {
        std::printf("%s: the new calibration is the one a touch confirmed already; it stays\n", Me);
        End(Applied);
    }
    CheckSetup setup{};
    int replug = 0;
    if (std::sscanf(begun, "%d %d %d %d %d %d", &setup.area.x, &setup.area.y, &setup.area.width,
                    &setup.area.height, &setup.panel, &replug) != 6)
        Stop("the part of zelcal that runs as root answered '%s' to 'begin'", begun);
    CheckTargets(setup.area, *options.apply.profile, setup.targets);
    setup.seconds = options.apply.checkSeconds;
    setup.replugExpected = replug != 0;
    ReadCheckText();
    const CheckOutcome outcome = RunTouchCheck(d, setup);
    if (outcome.kind != CheckOutcome::Kept) {
        char step[128];
        std::snprintf(step, sizeof step, "refuse %d %.3f %.3f %d", static_cast<int>(outcome.kind),
                      outcome.dx, outcome.dy, outcome.target);
        Stop("%s", Asked(step, answer, sizeof answer));
    }
    char why[256];
    OutcomeText(outcome, why, sizeof why);
    std::printf("%s: kept the new calibration: %s; %s\n", Me, why,
                Asked("keep", answer, sizeof answer));
    if (options.autostart && !options.apply.udev) {
        char path[4096];
        if (int error = WriteWatcherAutostart(options.apply, path, sizeof path))
            Stop("cannot write %s: %s", path, std::strerror(error));
        std::printf("%s: zelcal-apply --watch starts with every session: %s\n", Me, path);
    }
    std::fflush(stdout);
    End(Applied);
}

} // namespace

void CalibrateFromStartToFinish(ZelcalOptions options) {
    ApplyOptions &apply = options.apply;
    // A root part that ended unasked is said in a line of zelcal's own, not
    // by the signal a write to it would bring.
    signal(SIGPIPE, SIG_IGN);
    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        const char *wayland = std::getenv("WAYLAND_DISPLAY");
        const char *display = std::getenv("DISPLAY");
        if (wayland && *wayland && !(display && *display))
            Fail("this Wayland session has no Xwayland, and the calibration window needs "
                 "Xwayland: turn it on in the compositor's settings");
        Fail("%s", DisplayNotOpenedText().text);
    }
    CatchXErrors(false);
    // Under a Wayland compositor its Xwayland shows the windows, and the
    // calibration is a udev rule for the compositor's libinput.
    apply.udev = ServerIsXwayland(d, apply);
    if (!apply.udev && !HasXInput2(d))
        Fail("the X server has no XInput 2");
    ApplyProblem problem;
    if (!FindPanel(d, apply, problem))
        Fail("%s", problem.text);
    if (TakeSessionLock() < 0) {
        if (errno == EWOULDBLOCK)
            Fail("another zelcal runs: one calibration at a time");
        Fail("cannot take zelcal's lock: %s", std::strerror(errno));
    }
    // Root's programs draw on this display: on a server that admits the
    // session's user alone, root is admitted for this run.
    if (apply.udev && !AdmitRoot(d, rootAccess))
        Fail("cannot let the calibration program, which runs as root, onto this display");
    StartRootPart(apply);
    Calibrate(apply);
    Check(d, options);
}
