#include "RootHelper.h"

#include "OwnPath.h"
#include "PanelFinding.h"
#include "ProgramChoice.h"

#include "apply/Application.h"
#include "apply/XErrorCatch.h"
#include "calib/AtomicFileReplace.h"
#include "confirm/CheckBegin.h"
#include "confirm/CheckEnding.h"
#include "confirm/CheckGuard.h"
#include "confirm/CheckStart.h"
#include "confirm/OneShotCheck.h"
#include "confirm/PreviousCalibration.h"
#include "job/CalibrationSource.h"
#include "job/Messages.h"
#include "state/DataFileBytes.h"
#include "state/StateFolder.h"
#include "text/DisplayNotOpened.h"
#include "udev/PanelAddedAgain.h"
#include "udev/UdevApplication.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

Display *d = nullptr;
ApplyOptions options;
bool served = false; // a program is chosen: there may be a check to put back
// The answers' own stream: what the steps print on standard output goes to
// zelcal's standard error instead, for the user to read.
std::FILE *answers = nullptr;
CheckStart start;
CheckedCalibration checked;
bool begun = false;

__attribute__((format(printf, 1, 2))) void Answer(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char line[8192];
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // One line each: a line break inside would be another answer.
    for (char *c = line; *c; ++c)
        if (*c == '\n')
            *c = ' ';
    std::fprintf(answers, "%s\n", line);
    std::fflush(answers);
}

// Whatever is left unconfirmed goes back, and the helper ends.
[[noreturn]] void EndPuttingBack(int status) {
    PendingCalibration pending;
    if (served && ReadPendingCalibration(options.profile->programName, pending) == 0) {
        char said[4096];
        PutPreviousBack(d, options, pending, said, sizeof said);
    }
    std::exit(status);
}

// The next step, without its line break; false at the end of the input.
bool NextStep(char *line, std::size_t size) {
    if (!std::fgets(line, static_cast<int>(size), stdin))
        return false;
    line[std::strcspn(line, "\n")] = '\0';
    return true;
}

// The program the panel's raw range fits; read as root, who may open its
// kernel device.
const PanelProfile &ProgramForPanel() {
    KernelAxisRange range{};
    const bool known = ReadPanelRange(d, options, range);
    bool calibrated[std::size(PanelProfiles)];
    for (std::size_t i = 0; i < std::size(PanelProfiles); ++i) {
        FileBytes bytes;
        calibrated[i] = ReadDataFileBytes(DataFilePathOf(*PanelProfiles[i]).text, bytes) == 0 &&
                        CalibDataOf(bytes).has_value();
    }
    return FittingProgram(known ? &range : nullptr, calibrated);
}

void Assume() {
    ApplyProblem problem;
    Calibration calibration;
    FileBytes &confirmed = start.confirmed;
    const std::optional<CalibData> data = CalibDataOf(confirmed);
    const PathBuffer path = DataFilePathOf(*options.profile);
    if (!CalibrationOfData(*options.profile, data, path.text, "", calibration, problem)) {
        Answer("fail %s", problem.text);
        return;
    }
    if (!options.udev) {
        Application done;
        ForgetXErrors();
        if (!ApplyToPanel(d, options, calibration, nullptr, done, problem))
            Answer("fail %s", problem.text);
        else
            Answer("ok %s", done.layout);
        return;
    }
    UdevPlan plan;
    if (!PlanUdevRule(d, options, calibration, plan, problem)) {
        Answer("fail %s", problem.text);
        return;
    }
    // The rule of the calibration confirmed, in /etc, as it may be there
    // already.
    const PathBuffer rule = RulePathOf(*options.profile);
    FileBytes there;
    ReadDataFileBytes(rule.text, there);
    const bool same = there.present && there.size == plan.length &&
                      std::memcmp(there.bytes, plan.rule, plan.length) == 0;
    if (!same) {
        if (int error = InstallUdevRule(plan, rule.text)) {
            Answer("fail cannot write %s: %s", rule.text, std::strerror(error));
            FreeUdevPlan(plan);
            return;
        }
        AddPanelAgain(*plan.panel, plan.matrix);
    }
    RecordUdevMonitor(d, plan);
    Answer("ok %s", plan.layout);
    FreeUdevPlan(plan);
}

// Runs the calibration program, on the user's display, as root; its data
// file as it was where it wrote none.
void Calibrate() {
    const PathBuffer path = DataFilePathOf(*options.profile);
    FileBytes before;
    if (int error = ReadDataFileBytes(path.text, before)) {
        Answer("fail cannot read %s: %s", path.text, std::strerror(error));
        return;
    }
    // A finished calibration (the flag 1) is calibrated again from.
    const std::optional<CalibData> data = CalibDataOf(before);
    if (data && (*data)[4] == 1) {
        char text[CalibTextSize];
        const std::size_t length = FormatCalibData(RangeOf(*data), text);
        text[length - 1] = '0';
        PathBuffer target;
        FollowLinks(path.text, target);
        if (int error = ReplaceFileAtomically(target.text, text, length)) {
            Answer("fail cannot write %s: %s", path.text, std::strerror(error));
            return;
        }
    }
    PathBuffer programPath = BesideOwnPath(options.profile->programName);
    char *program = programPath.text;
    int errors[2];
    if (pipe2(errors, O_CLOEXEC) != 0) {
        Answer("fail no pipe");
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The signals this part ignores are the program's again.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGHUP);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // In a process group of its own, out of reach of a hangup of zelcal's
    // terminal: it ends when this part ends it, which then puts the data
    // file back.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    char *arguments[] = {program, nullptr};
    pid_t pid;
    const int spawned = posix_spawn(&pid, program, &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(errors[1]);
    if (spawned != 0) {
        close(errors[0]);
        Answer("fail cannot run %s: %s", program, std::strerror(spawned));
        return;
    }
    // Waited for, and for zelcal too: where it goes, the program goes, and
    // the data file comes back as it was.
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, 100) > 0 && (in.revents & (POLLHUP | POLLERR))) {
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
            FileBytes now;
            if (ReadDataFileBytes(path.text, now) == 0)
                RestoreDataFile(path.text, before, now);
            EndPuttingBack(Failed);
        }
    }
    char said[2048];
    const ssize_t got = read(errors[0], said, sizeof said - 1);
    said[got > 0 ? got : 0] = '\0';
    close(errors[0]);
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (exitStatus != 0) {
        // Nothing written: the file as it was, flag and all.
        FileBytes now;
        if (ReadDataFileBytes(path.text, now) == 0)
            RestoreDataFile(path.text, before, now);
    }
    Answer("ok %d %s", exitStatus, said);
}

void Begin() {
    ApplyProblem problem;
    FileBytes now;
    const PathBuffer path = DataFilePathOf(*options.profile);
    if (int error = ReadDataFileBytes(path.text, now)) {
        Answer("fail cannot read %s: %s", path.text, std::strerror(error));
        return;
    }
    if (SameCalibration(now, start.confirmed)) {
        Answer("ok same");
        return;
    }
    if (!BeginCheckedCalibration(d, options, start.confirmed, start.recorded, now, false, checked,
                                 problem)) {
        Answer("fail %s", problem.text);
        return;
    }
    begun = true;
    const ScreenArea &a = checked.area;
    Answer("ok %d %d %d %d %d %d", a.x, a.y, a.width, a.height, checked.panel,
           checked.replug ? 1 : 0);
}

void Keep() {
    char said[4096];
    if (!begun) {
        Answer("fail nothing begun to keep");
        return;
    }
    begun = false;
    if (KeepCheckedCalibration(d, options, checked, said, sizeof said))
        Answer("ok %s", said);
    else
        Answer("fail %s", said);
}

void RefuseStep(const char *arguments) {
    int kind = 0, target = 0;
    double dx = 0, dy = 0;
    std::sscanf(arguments, "%d %lf %lf %d", &kind, &dx, &dy, &target);
    if (!begun || kind < CheckOutcome::Missed || kind > CheckOutcome::Ended) {
        Answer("fail nothing begun to put back");
        return;
    }
    begun = false;
    char said[4096];
    RefuseCheckedCalibration(d, options, checked,
                             {static_cast<CheckOutcome::Kind>(kind), dx, dy, target}, said,
                             sizeof said);
    Answer("ok %s", said);
}

} // namespace

void ServeAsRoot(const ApplyOptions &asked) {
    options = asked;
    // zelcal's signals are zelcal's: the helper goes when its input does.
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    const int answerFd = dup(STDOUT_FILENO);
    answers = answerFd >= 0 ? fdopen(answerFd, "w") : nullptr;
    if (!answers || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        std::exit(Failed);
    d = XOpenDisplay(nullptr);
    if (!d) {
        Answer("fail %s", DisplayNotOpenedText().text);
        std::exit(Failed);
    }
    CatchXErrors(false);
    if (!options.profile)
        options.profile = &ProgramForPanel();
    served = true;
    ApplyProblem problem;
    if (!StartChecking(d, options, start, checked, problem)) {
        Answer("fail %s", problem.text);
        std::exit(Failed);
    }
    if (!start.mayKeep) {
        Answer("fail the records of the check in %s are root's, and this is not root",
               StateFolderPath());
        std::exit(Failed);
    }
    const int guard = GuardCheck(options, start.lock);
    Answer("ready %s %s", options.profile->programName, start.note);
    char line[512];
    while (NextStep(line, sizeof line)) {
        if (std::strcmp(line, "assume") == 0)
            Assume();
        else if (std::strcmp(line, "calibrate") == 0)
            Calibrate();
        else if (std::strcmp(line, "begin") == 0)
            Begin();
        else if (std::strcmp(line, "keep") == 0)
            Keep();
        else if (std::strncmp(line, "refuse ", 7) == 0)
            RefuseStep(line + 7);
        else if (std::strcmp(line, "end") == 0)
            break;
        else
            Answer("fail no step '%s'", line);
    }
    close(guard);
    EndPuttingBack(Applied);
}
