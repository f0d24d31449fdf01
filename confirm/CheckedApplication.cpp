/*
 * Tries a new calibration under a touch check and ends with it either kept or undone. ApplyChecked
 * drives the run: StartChecking takes the lock and settles what an earlier check left,
 * BeginCheckedCalibration writes the pending record and then puts the calibration in effect,
 * RunTouchCheck gives the outcome, and KeepCheckedCalibration or RefuseCheckedCalibration acts on
 * it. A later run, or the process GuardCheck forks, restores the previous state from that record.
 * A display lost in between is handled by PutBackOnLoss, which works through two pointers at file
 * scope.
 */
#include "CheckedApplication.h"

#include "CompositorOverride.h"
#include "PreviousCalibration.h"
#include "apply/Application.h"
#include "apply/OneShotApplication.h"
#include "apply/XErrorCatch.h"
#include "apply/XInputVersion.h"
#include "apply/XorgConfigText.h"
#include "calib/AtomicFileReplace.h"
#include "check/TouchCheck.h"
#include "job/CalibrationSource.h"
#include "job/Messages.h"
#include "settings/MessageSettings.h"
#include "state/DataFileBytes.h"
#include "state/StateFolder.h"
#include "text/DisplayNotOpened.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ZELCAL_XORG_CONF_DIR
#error "ZELCAL_XORG_CONF_DIR must name the folder of the X server's configuration"
#endif

namespace {

// The calibration a check is about, for a lost display to put back.
const ApplyOptions *checkedOptions = nullptr;
// Null, like checkedOptions, until ApplyChecked sets both just before it registers PutBackOnLoss,
// which follows them without a test.
CheckedCalibration *checked = nullptr;
// A one-shot run's, too large for the stack, and at file scope: a static
// within the function would bring in the C++ runtime's guard.
CheckStart oneShotStart;
CheckedCalibration oneShotCheck;

// Registered with BeforeLosingConnection for the time of the check. The text is static because the
// caller reads it after the return.
const char *PutBackOnLoss() {
    static char said[2048];
    // Smaller than said on purpose: its 1535 characters at most, plus the fixed words before them,
    // still fit in 2048.
    char done[1536];
    // The server is gone, and its matrix with it: the files go back.
    PutPreviousBack(nullptr, *checkedOptions, checked->pending, done, sizeof done);
    std::snprintf(said, sizeof said, " during the check; put the previous calibration back%s%s",
                  done[0] ? ": " : "", done);
    return said;
}

// The calibration of the data file's bytes.
bool CalibrationOfBytes(const ApplyOptions &options, const FileBytes &data,
                        Calibration &calibration, ApplyProblem &problem) {
    // Works from the bytes handed in, not from the file as it stands, so what is kept later is
    // computed from the same data the check began with.
    const std::optional<CalibData> parsed = CalibDataOf(data);
    const PathBuffer path = DataFilePathOf(*options.profile);
    return CalibrationOfData(*options.profile, parsed, path.text, "", calibration, problem);
}

// A failure must stop the check before its record is written: without these bytes the record could
// not bring the previous state back.
bool ReadKept(const char *path, FileBytes &kept, ApplyProblem &problem) {
    if (int error = ReadDataFileBytes(path, kept))
        return Refuse(problem, "cannot read %s: %s", path, std::strerror(error));
    return true;
}

// Plans first, records second, applies last. A crash after the record is written can be undone
// from it, while a matrix set before the record would leave nothing to go back to.
bool BeginOnX(Display *d, const ApplyOptions &options, const Calibration &calibration, bool resumed,
              CheckedCalibration &c, ApplyProblem &problem) {
    Application done;
    if (!ApplyToPanel(d, options, calibration, nullptr, done, problem, ApplyStep::PlanOnly))
        return false;
    // The area and the panel come from the plan just made, also for a resumed check, whose record
    // may be from an earlier session of the server.
    c.area = done.place.area;
    c.panel = done.panel.id;
    c.replug = false;
    PendingCalibration &p = c.pending;
    p.stack = Stack::X;
    // Only a fresh check looks at the present state. When resumed, the panel may already carry the
    // unconfirmed matrix, and reading it now would record that one as the previous one.
    if (!resumed) {
        p.panel = done.panel.id;
        p.hadMatrix = done.panel.hasMatrix;
        std::memcpy(p.previousMatrix, done.panel.matrix, sizeof p.previousMatrix);
        char conf[PATH_MAX];
        if (!ReadKept(XorgConfigPathOf(*options.profile, conf, sizeof conf), p.previousKept,
                      problem))
            return false;
    }
    if (int error = WritePendingCalibration(options.profile->programName, p))
        return Refuse(problem, "cannot write the record of the check in %s: %s", StateFolderPath(),
                      std::strerror(error));
    // Set whatever the plan found, before the plan is carried out.
    done.changed = true;
    return CarryOutApplication(d, options, done, problem);
}

// The same order as on X: plan, record, then install. The rule under check goes to the path of
// RunRulePathOf, while the one at RulePathOf is only read, as what to go back to.
bool BeginOnUdev(Display *d, const ApplyOptions &options, const Calibration &calibration,
                 bool resumed, CheckedCalibration &c, ApplyProblem &problem) {
    if (!PlanUdevRule(d, options, calibration, c.plan, problem))
        return false;
    c.area = c.plan.area;
    c.panel = -1;
    c.replug = false;
    PendingCalibration &p = c.pending;
    p.stack = Stack::Udev;
    // Written anew for a resumed check too, so that the record names the panel as it is found now,
    // not where it was when the first check began.
    std::snprintf(p.device, sizeof p.device, "%s", c.plan.panel->syspath);
    if (!resumed && !ReadKept(RulePathOf(*options.profile).text, p.previousKept, problem))
        return false;
    if (int error = WritePendingCalibration(options.profile->programName, p))
        return Refuse(problem, "cannot write the record of the check in %s: %s", StateFolderPath(),
                      std::strerror(error));
    const PathBuffer run = RunRulePathOf(*options.profile);
    if (int error = InstallUdevRule(c.plan, run.text))
        return Refuse(problem, "cannot write %s: %s", run.text, std::strerror(error));
    RecordUdevMonitor(d, c.plan);
    // The rule file alone changes nothing for a panel already present: udev applies rules when it
    // handles an event for the device, so the panel is added again and the matrix it then has is
    // compared.
    const RuleEffect effect = AddPanelAgain(*c.plan.panel, c.plan.matrix);
    const Printable name = PrintableText(c.plan.panel->name);
    switch (effect.kind) {
    case RuleEffect::Now:
        return true;
    case RuleEffect::Later:
        // No udev daemon to take it now: the user's replug is, while the
        // check waits.
        c.replug = true;
        std::printf("%s: wrote %s for '%s' (%s); no udev daemon runs to take it now: unplug the "
                    "panel and plug it in again, then touch the cross\n",
                    Me, run.text, name.text, c.plan.panel->node);
        // The check blocks right after this, and output to a pipe is buffered: unflushed, the
        // request to replug would show up only when the check is over.
        std::fflush(stdout);
        return true;
    case RuleEffect::Other:
        break;
    }
    // Reached for Other alone. The rule is already written by now; the false returned makes
    // BeginCheckedCalibration put the previous state back from the record.
    return Refuse(problem,
                  "wrote %s and had '%s' (%s) added again, but udev gives it the matrix \"%s\", "
                  "not the new one: another rule sets its own",
                  run.text, name.text, c.plan.panel->node, PrintableText(effect.found).text);
}

// Makes the last folder of the path only; a missing parent comes back as ENOENT. A folder already
// there counts as success. Returns 0 or the errno of mkdir.
int MakeFolderOf(const char *path) {
    const PathBuffer folder = DirectoryOf(path);
    if (mkdir(folder.text, 0755) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

} // namespace

// With resumed, c.pending must already hold the record StartChecking read: it is then left as it
// is, so the previous state stays the one from before the first attempt.
bool BeginCheckedCalibration(Display *d, const ApplyOptions &options, const FileBytes &previous,
                             const FileBytes &now, bool resumed, CheckedCalibration &c,
                             ApplyProblem &problem) {
    Calibration calibration;
    if (!CalibrationOfBytes(options, now, calibration, problem))
        return false;
    c.plan = UdevPlan{};
    if (!resumed) {
        c.pending = PendingCalibration{};
        c.pending.previousData = previous;
        c.pending.newData = now;
    }
    const bool begun = options.udev ? BeginOnUdev(d, options, calibration, resumed, c, problem)
                                    : BeginOnX(d, options, calibration, resumed, c, problem);
    if (begun)
        return true;
    // Whatever was changed is changed back.
    PendingCalibration written;
    // The record on disk, not c.pending, tells whether there is anything to undo: a fresh check
    // that failed before writing it has changed nothing. What PutPreviousBack says is dropped, so
    // that problem keeps the reason for the failure.
    if (ReadPendingCalibration(options.profile->programName, written) == 0) {
        char said[2048];
        PutPreviousBack(d, options, written, said, sizeof said);
    }
    return false;
}

// Makes the calibration last in three steps, each taken only if the one before succeeded: the
// configuration or rule, the confirmed data, then the removal of the pending record. The record
// goes last so that a crash at an earlier step still leads the next run to put the previous
// calibration back.
bool KeepCheckedCalibration(Display *d, const ApplyOptions &options, CheckedCalibration &c,
                            char *said, std::size_t size) {
    const char *program = options.profile->programName;
    char kept[PATH_MAX];
    int error = 0;
    if (c.pending.stack == Stack::X) {
        // The configuration zelcal-apply --print-config prints, for the
        // panel the server adds at its next start.
        XorgConfigPathOf(*options.profile, kept, sizeof kept);
        Calibration calibration;
        ApplyProblem problem;
        char *text = nullptr;
        std::size_t length = 0;
        std::FILE *config = open_memstream(&text, &length);
        // A copy, so that printConfig is set for this one call and the caller's options stay as
        // they are.
        ApplyOptions printing = options;
        printing.printConfig = true;
        Application done;
        bool printed = config &&
                       CalibrationOfBytes(options, c.pending.newData, calibration, problem) &&
                       ApplyToPanel(d, printing, calibration, config, done, problem);
        // The stream must be closed before text and length are used: open_memstream brings them up
        // to date only on a flush or a close.
        if (config)
            std::fclose(config);
        // EINVAL stands for any failure to produce the text; the detail in problem is not passed
        // on. The file is replaced atomically, so a reader finds either the old configuration or
        // the whole new one.
        if (!printed)
            error = EINVAL;
        else if (!(error = MakeFolderOf(kept)))
            error = ReplaceFileAtomically(kept, text, length);
        std::free(text);
    } else {
        std::snprintf(kept, sizeof kept, "%s", RulePathOf(*options.profile).text);
        // The lasting rule is in place before the one used for the check is removed, so there is
        // no moment without a rule. ENOENT is fine, as the file being gone is what is wanted.
        error = InstallUdevRule(c.plan, kept);
        if (!error && unlink(RunRulePathOf(*options.profile).text) != 0 && errno != ENOENT)
            error = errno;
    }
    if (!error)
        error = WriteConfirmedData(program, c.pending.newData);
    if (!error)
        error = RemovePendingCalibration(program);
    if (!error) {
        std::snprintf(said, size, "wrote %s", kept);
        return true;
    }
    // Undoes from the copy in memory, which holds the previous state whichever of the steps above
    // failed.
    char back[2048];
    PutPreviousBack(d, options, c.pending, back, sizeof back);
    std::snprintf(said, size, "could not keep it in %s: %s; put the previous calibration back%s%s",
                  kept, std::strerror(error), back[0] ? ": " : "", back);
    return false;
}

// Joins up to three parts with semicolons, leaving out the empty ones. With why "A", no override
// and back "B", the text ends in "back: A; B".
void RefuseCheckedCalibration(Display *d, const ApplyOptions &options, CheckedCalibration &c,
                              const CheckOutcome &outcome, char *said, std::size_t size) {
    char why[256];
    OutcomeText(outcome, why, sizeof why);
    // What the compositor holds is asked before the rule goes.
    char override[1024] = "";
    // Asked only where a touch missed under a rule, the case in which a matrix of the compositor's
    // own may be the cause. On X no rule is involved.
    if (c.pending.stack == Stack::Udev && c.plan.panel && outcome.kind == CheckOutcome::Missed)
        CompositorOverride(*c.plan.panel, c.plan.matrix, override, sizeof override);
    char back[2048];
    PutPreviousBack(d, options, c.pending, back, sizeof back);
    std::snprintf(said, size, "put the previous calibration back: %s%s%s%s%s", why,
                  override[0] ? "; " : "", override, back[0] ? "; " : "", back);
}

// Settles the past before reading the present. The data file is read only after PutPreviousBack,
// which may have changed it, so start.now is what really stands there. On success the lock stays
// held in start.lock.
bool StartChecking(Display *d, const ApplyOptions &options, CheckStart &start,
                   CheckedCalibration &c, ApplyProblem &problem) {
    const char *program = options.profile->programName;
    const PathBuffer dataPath = DataFilePathOf(*options.profile);
    start.note[0] = '\0';
    start.resumed = false;
    // Held to the end: no other check, nor anyone putting one back, meanwhile.
    start.lock = LockCalibration(program);
    // Both tests read the errno LockCalibration left, so no call that could change it may come
    // between them.
    if (start.lock < 0 && errno == EWOULDBLOCK)
        return Refuse(problem, "a check of %s's calibration runs now; try again once it has ended",
                      program);
    // Not root's: the records are read, never written. Anything else is a
    // folder that is not as it must be (a link, say), which is never used.
    if (start.lock < 0 && errno != EACCES && errno != EROFS)
        return Refuse(problem, "cannot keep the records of the check in %s: %s", StateFolderPath(),
                      std::strerror(errno));
    start.mayKeep = start.lock >= 0;

    int error = ReadPendingCalibration(program, c.pending);
    if (error == 0) {
        // Without the lock nothing may be changed, so a leftover record can only be reported. It
        // follows that a resumed check always has mayKeep set.
        if (!start.mayKeep)
            return Refuse(problem,
                          "%s holds a calibration no touch confirmed (its check ended before a "
                          "touch did); put the previous one back, as root: zelcal-apply %s%s",
                          dataPath.text, options.udev ? "--udev " : "", program);
        if (options.check) {
            start.resumed = true;
        } else {
            char said[2048];
            // The note is filled whether or not this succeeds: on success ApplyChecked says it and
            // goes on, on failure it becomes the problem itself.
            const bool back = PutPreviousBack(d, options, c.pending, said, sizeof said);
            std::snprintf(start.note, sizeof start.note,
                          "put back the calibration before the one a check did not confirm (it "
                          "ended before a touch did)%s%s",
                          said[0] ? ": " : "", said);
            if (!back)
                return Refuse(problem, "%s", start.note);
        }
    } else if (error != ENOENT) {
        return Refuse(problem, "cannot read the record of the check in %s: %s", StateFolderPath(),
                      std::strerror(error));
    }

    if ((error = ReadDataFileBytes(dataPath.text, start.now)))
        return Refuse(problem, "cannot read %s: %s", dataPath.text, std::strerror(error));
    // Having no record yet (ENOENT) is not a failure. The value is kept in error, untouched by the
    // test that follows, until the branch for the first calibration below.
    error = ReadConfirmedData(program, start.confirmed);
    if (error && error != ENOENT)
        return Refuse(problem, "cannot read the record of %s in %s: %s", program, StateFolderPath(),
                      std::strerror(error));
    // Keeping a check confirms pending.newData. If the file had changed meanwhile, a touch would
    // confirm data other than what the file now holds.
    if (start.resumed && !SameCalibration(start.now, c.pending.newData))
        return Refuse(problem,
                      "%s changed since its check began; put the previous calibration back with: "
                      "zelcal-apply %s%s",
                      dataPath.text, options.udev ? "--udev " : "", program);
    // The first calibration ever seen here is the one confirmed: the record
    // starts with it.
    if (error == ENOENT) {
        // With both equal, ApplyChecked finds nothing to check and applies the calibration as it
        // is. A user who may not write records gets the same result, from memory only.
        start.confirmed = start.now;
        if (start.mayKeep)
            WriteConfirmedData(program, start.confirmed);
    }
    return true;
}

// To be called after BeginCheckedCalibration has succeeded, which sets the area, panel and replug
// used here. The crosses are computed from that same area.
CheckSetup CheckSetupOf(const ApplyOptions &options, const CheckedCalibration &c) {
    CheckSetup setup{};
    setup.area = c.area;
    CheckTargets(c.area, *options.profile, setup.targets);
    setup.seconds = options.checkSeconds;
    setup.panel = c.panel;
    setup.replugExpected = c.replug;
    return setup;
}

// The parent gets the write end of a pipe and never writes to it. When the parent closes it or
// dies, however it dies, the kernel closes that end and the read in the child returns.
int GuardCheck(const ApplyOptions &options, int lock) {
    int pipes[2];
    if (pipe2(pipes, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipes[0]);
        close(pipes[1]);
        return -1;
    }
    if (pid > 0) {
        close(pipes[0]);
        return pipes[1];
    }
    // The guard: no lock, no terminal, no session's signal of the check's.
    close(pipes[1]);
    // The child must hold neither the write end, or its own read would never see the end of the
    // pipe, nor its inherited copy of the lock's descriptor, since it asks for the lock itself
    // later.
    close(lock);
    setsid();
    const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
    // Replaces the inherited standard streams, so that a program reading the caller's output
    // through a pipe sees it end with the caller and does not wait for the guard.
    for (int fd = 0; fd <= 2; ++fd)
        dup2(quiet, fd);
    // What ends the check, such as Ctrl-C, a hangup or a termination of the whole group, must not
    // end the guard before it has done its work.
    signal(SIGTERM, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    char byte;
    // Only an interrupted read is tried again; the end of the pipe gives 0 and leaves the loop.
    while (read(pipes[0], &byte, 1) < 0 && errno == EINTR) {
    }
    // The lock comes before the record is read: another run may have taken it first and dealt with
    // the record, and then there is nothing left to do. After a kept calibration the record is
    // gone as well.
    const int held = LockCalibration(options.profile->programName, true);
    PendingCalibration pending;
    if (held >= 0 && ReadPendingCalibration(options.profile->programName, pending) == 0) {
        char said[4096];
        // Opens a connection of its own, since the one inherited over the fork belongs to the
        // parent and two processes cannot share it. Where none opens, null is passed, as in
        // PutBackOnLoss.
        PutPreviousBack(XOpenDisplay(nullptr), options, pending, said, sizeof said);
    }
    // Leaves without running the exit handlers or flushing the output buffers copied from the
    // parent, which would print the parent's pending text twice.
    _exit(0);
}

void ApplyChecked(const ApplyOptions &options, bool standardOutputOpen) {
    const char *program = options.profile->programName;
    const PathBuffer dataPath = DataFilePathOf(*options.profile);
    ApplyProblem problem;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        Fail("%s", DisplayNotOpenedText().text);
    CatchXErrors(false);
    // Asked for --udev too, where it serves further down to tell whether the rule can be checked
    // in this session.
    const bool xwayland = ServerIsXwayland(d, options);
    if (!options.udev) {
        if (!HasXInput2(d))
            Fail("the X server has no XInput 2");
        // Its devices there are the compositor's stand-ins: a matrix set on
        // them would calibrate nothing, whatever the success said.
        if (xwayland) {
            RefuseOnXwayland(options, problem);
            Fail("%s", problem.text);
        }
    }

    CheckStart &start = oneShotStart;
    CheckedCalibration &c = oneShotCheck;
    if (!StartChecking(d, options, start, c, problem))
        Fail("%s", problem.text);
    if (start.note[0])
        Say("%s", start.note);
    // A resumed check skips the comparison and goes straight on: its record already says that the
    // calibration is unconfirmed.
    if (!start.resumed) {
        if (SameCalibration(start.now, start.confirmed)) {
            if (options.check) {
                std::printf("%s: nothing to check: the calibration in %s is the one a touch "
                            "confirmed\n",
                            Me, dataPath.text);
                FinishStandardOutput(standardOutputOpen);
                std::exit(Applied);
            }
            Calibration calibration;
            if (!ReadCalibration(options, calibration, problem))
                Fail("%s", problem.text);
            // Both calls are relied on to end the program; a return from the first would run on
            // into the X path.
            if (options.udev)
                ApplyToUdev(d, options, calibration, standardOutputOpen);
            ApplyOnX(d, options, calibration, standardOutputOpen);
        }
        if (!start.mayKeep)
            Fail("%s holds a calibration no touch has confirmed yet; it is applied with the check "
                 "that keeps it or puts the previous one back, which only root may do: as root, "
                 "zelcal-apply %s%s",
                 dataPath.text, options.udev ? "--udev " : "", program);
        if (options.udev && !xwayland)
            Fail("%s holds a calibration no touch has confirmed yet, and a rule is checked under "
                 "the Wayland compositor it is for: run zelcal-apply --udev %s in its session",
                 dataPath.text, program);
    }

    // From here the confirmed data is the previous state to go back to and the data file is the
    // new one under check.
    if (!BeginCheckedCalibration(d, options, start.confirmed, start.now, start.resumed, c, problem))
        Fail("%s", problem.text);
    // Started once the record exists, as that is all the guard acts on. The check goes on without
    // a guard where none could be made.
    const int guard = GuardCheck(options, start.lock);
    // From here on, whatever ends the check puts the previous calibration
    // back first.
    checkedOptions = &options;
    checked = &c;
    BeforeLosingConnection(PutBackOnLoss);
    ReadCheckText();
    const CheckOutcome outcome = RunTouchCheck(d, CheckSetupOf(options, c));
    char said[4096];
    if (outcome.kind == CheckOutcome::Kept) {
        char why[256];
        OutcomeText(outcome, why, sizeof why);
        // The loss handler stays registered during this call, which still talks to the server. It
        // is cleared straight after, or a display lost later would undo a calibration already
        // kept.
        const bool kept = KeepCheckedCalibration(d, options, c, said, sizeof said);
        BeforeLosingConnection(nullptr);
        close(guard);
        if (!kept)
            Fail("%s", said);
        std::printf("%s: kept the new calibration: %s; %s\n", Me, why, said);
        FinishStandardOutput(standardOutputOpen);
        std::exit(Applied);
    }
    RefuseCheckedCalibration(d, options, c, outcome, said, sizeof said);
    BeforeLosingConnection(nullptr);
    // Wakes the guard, which then waits for the lock this process holds until it ends. By then the
    // previous calibration has been put back here.
    close(guard);
    Fail("%s", said);
}

// Called before RunTouchCheck, so that the text is in place when the check is shown.
void ReadCheckText() {
    if (std::FILE *settings = OpenSettingsFile(SettingsPathOf().text)) {
        ReadCheckSettings(settings);
        std::fclose(settings);
    }
}
