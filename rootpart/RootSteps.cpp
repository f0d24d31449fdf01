#include "RootSteps.h"

#include "StepReader.h"
#include "apply/KeptXorgConfig.h"
#include "calib/AtomicFileReplace.h"
#include "calib/DataFileText.h"
#include "confirm/KeptFiles.h"
#include "confirm/PreviousFiles.h"
#include "confirm/RecordGuard.h"
#include "confirm/RecordedCalibration.h"
#include "job/CalibrationSource.h"
#include "job/KernelAxisRange.h"
#include "job/MonitorLayout.h"
#include "job/ProgramChoice.h"
#include "state/CheckLock.h"
#include "state/DataFileBytes.h"
#include "state/StateFolder.h"
#include "steps/StepOrder.h"
#include "udev/KernelPanelChoice.h"
#include "udev/PanelAddedAgain.h"
#include "udev/UdevRule.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unistd.h>

namespace {

// What the conversation has settled so far. At file scope, as it is large:
// a static within a function would bring in the C++ runtime's guard.
struct Session {
    std::FILE *out;
    const PanelProfile *asked; // --program
    Stage stage;
    const PanelProfile *profile;
    ApplyOptions options; // the profile, the stack and the panel's node, as the steps said
    Step panel;
    Step place;
    KernelPanel kernel; // the panel's kernel device, where it has one
    bool known;         // it has
    bool byPort;        // a rule matches it where it is plugged in too
    int lock;
    int guard;
    FileBytes found;     // the data file as it was found
    FileBytes confirmed; // the calibration confirmed; none where none is
    bool recorded;       // a calibration was ever confirmed here
    FileBytes written;   // the data file this conversation wrote
};
Session session;
PendingCalibration record;

__attribute__((format(printf, 1, 2))) void Answer(const char *format, ...) {
    char line[8192];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // One line each: a line break inside would be another answer.
    for (char *c = line; *c; ++c)
        if (*c == '\n')
            *c = ' ';
    std::fprintf(session.out, "%s\n", line);
    std::fflush(session.out);
}

// What the guard does where the root part is gone: the files alone. The
// panel's matrix, on X, is the user's part's to set back.
void PutFilesBack(const PanelProfile &profile, const PendingCalibration &pending) {
    char said[4096];
    if (PutPreviousFilesBack(profile, pending, said, sizeof said))
        ForgetPutBackCheck(profile, said, sizeof said);
}

// Whatever a check of this conversation left goes back.
void PutBackWhatIsLeft(char *said, std::size_t size) {
    said[0] = '\0';
    if (session.profile && ReadPendingCalibration(session.profile->programName, record) == 0 &&
        PutPreviousFilesBack(*session.profile, record, said, size))
        ForgetPutBackCheck(*session.profile, said, size);
}

// The monitor as the place step gave it.
MappedMonitor Monitor() {
    MappedMonitor monitor{};
    CalibrationPlace &place = monitor.place;
    place.found = AreaFound::Chosen;
    place.reason = static_cast<AreaReason>(session.place.reason);
    place.area = session.place.area;
    std::snprintf(place.name, sizeof place.name, "%s", session.place.monitor);
    place.monitors = session.place.monitors;
    place.screenWidth = session.place.screenWidth;
    place.screenHeight = session.place.screenHeight;
    monitor.rotation = session.place.rotation;
    return monitor;
}

// The panel's device as the kernel has it now: the same panel plugged in
// again, where the user did, has another node and folder.
void RefreshPanel() {
    KernelPanels list;
    if (!session.known || !ListKernelPanels(list))
        return;
    for (int i = 0; i < list.count; ++i)
        if (SamePanel(list.panels[i], session.kernel, session.byPort))
            session.kernel = list.panels[i];
    FreeKernelPanels(list);
}

// The rule for the calibration of `data` on the monitor of the place step.
bool PlanRule(const FileBytes &data, UdevPlan &plan, ApplyProblem &problem) {
    Calibration calibration;
    plan = UdevPlan{};
    if (!CalibrationOfBytes(session.options, data, "", calibration, problem))
        return false;
    const MappedMonitor monitor = Monitor();
    char layout[1024];
    DescribeMonitor(monitor, session.place.asked, layout, sizeof layout);
    RefreshPanel();
    return PlanRuleForPanel(session.kernel, session.byPort, calibration, monitor, layout, plan,
                            problem);
}

// The program the panel's raw range fits, read from its kernel node as
// root may; where it cannot be, the one whose data file alone holds a
// calibration.
const PanelProfile &ProgramForPanel() {
    KernelAxisRange range{};
    const bool known =
        session.panel.node[0] && ReadKernelAxisRange(session.panel.node, range) == 0;
    bool calibrated[std::size(PanelProfiles)];
    for (std::size_t i = 0; i < std::size(PanelProfiles); ++i) {
        FileBytes bytes;
        calibrated[i] = ReadDataFileBytes(DataFilePathOf(*PanelProfiles[i]).text, bytes) == 0 &&
                        CalibDataOf(bytes).has_value();
    }
    return FittingProgram(known ? &range : nullptr, calibrated);
}

// panel: a panel the kernel has, where a node is given; the program that
// fits it; the lock; what a check that ended early left put back; the
// calibration confirmed, which the user's part measures through.
bool Identify(const Step &step) {
    session.panel = step;
    session.known = false;
    if (step.node[0]) {
        KernelPanels list;
        if (!ListKernelPanels(list)) {
            Answer("fail cannot ask udev for the input devices");
            return false;
        }
        ApplyProblem problem;
        const KernelPanel *panel = ChosenKernelPanel(list, step.node, session.byPort, problem);
        if (panel)
            session.kernel = *panel;
        FreeKernelPanels(list);
        if (!panel) {
            Answer("fail %s", problem.text);
            return false;
        }
        session.known = true;
    }
    session.profile = session.asked ? session.asked : &ProgramForPanel();
    session.options = ApplyOptions{};
    session.options.profile = session.profile;
    session.options.udev = step.udev;
    session.options.device = session.panel.node[0] ? session.panel.node : nullptr;
    const char *program = session.profile->programName;

    session.lock = LockCalibration(program);
    if (session.lock < 0) {
        if (errno == EWOULDBLOCK)
            Answer("fail a check of %s's calibration runs now; try again once it has ended",
                   program);
        else
            Answer("fail cannot keep the records of the check in %s: %s", StateFolderPath(),
                   std::strerror(errno));
        return false;
    }
    char note[4096];
    PutBackWhatIsLeft(note, sizeof note);
    const bool putBack = note[0] != '\0';
    if (int error = ReadPendingCalibration(program, record); error != ENOENT) {
        Answer("fail could not put back the calibration before the one a check did not confirm: "
               "%s",
               note);
        return false;
    }
    const PathBuffer data = DataFilePathOf(*session.profile);
    if (int error = ReadDataFileBytes(data.text, session.found)) {
        Answer("fail cannot read %s: %s", data.text, std::strerror(error));
        return false;
    }
    const int error = ReadConfirmedData(program, session.confirmed);
    if (error && error != ENOENT) {
        Answer("fail cannot read the record of %s in %s: %s", program, StateFolderPath(),
               std::strerror(error));
        return false;
    }
    session.recorded = error == 0;
    if (!session.recorded)
        session.confirmed = FileBytes{};
    Calibration calibration;
    ApplyProblem problem;
    if (!CalibrationOfBytes(session.options, session.confirmed, "the confirmed calibration of ",
                            calibration, problem)) {
        Answer("fail %s", problem.text);
        return false;
    }
    session.guard = GuardRecords(*session.profile, session.lock, PutFilesBack);
    char confirmed[CalibTextSize] = "none";
    if (const std::optional<CalibData> numbers = CalibDataOf(session.confirmed))
        std::snprintf(confirmed, sizeof confirmed, "%d %d %d %d %d", (*numbers)[0], (*numbers)[1],
                      (*numbers)[2], (*numbers)[3], (*numbers)[4]);
    Answer("ok %s %s%s%s", program, confirmed,
           putBack ? " put back the calibration before the one a check did not confirm (it ended "
                     "before a touch did): "
                   : "",
           putBack ? note : "");
    return true;
}

// What keeps a calibration across a restart, as it is now.
bool ReadKept(FileBytes &kept) {
    char path[PATH_MAX];
    KeptPathOf(*session.profile, session.options.udev ? Stack::Udev : Stack::X, path,
               sizeof path);
    if (int error = ReadDataFileBytes(path, kept)) {
        Answer("fail cannot read %s: %s", path, std::strerror(error));
        return false;
    }
    return true;
}

bool WriteRecord() {
    if (int error = WritePendingCalibration(session.profile->programName, record)) {
        Answer("fail cannot write the record of the check in %s: %s; nothing was changed",
               StateFolderPath(), std::strerror(error));
        return false;
    }
    return true;
}

// The rule of `data` in /run, and the panel added again where a udev daemon
// runs; the answer says whether the user is to plug it in again. Nothing is
// written where the rule kept in /etc is this one already and `unlessKept`.
bool PutRuleInRun(const FileBytes &data, const char *what, bool unlessKept) {
    UdevPlan plan;
    ApplyProblem problem;
    if (!PlanRule(data, plan, problem)) {
        Answer("fail %s", problem.text);
        return false;
    }
    // Where the rule kept in /etc is this one already, libinput has it.
    FileBytes kept{};
    ReadDataFileBytes(RulePathOf(*session.profile).text, kept);
    if (unlessKept && kept.present && kept.size == plan.length &&
        std::memcmp(kept.bytes, plan.rule, plan.length) == 0) {
        FreeUdevPlan(plan);
        Answer("ok 0");
        return true;
    }
    const PathBuffer run = RunRulePathOf(*session.profile);
    if (int error = InstallUdevRule(plan, run.text)) {
        Answer("fail cannot write %s: %s", run.text, std::strerror(error));
        FreeUdevPlan(plan);
        return false;
    }
    const RuleEffect effect = AddPanelAgain(*plan.panel, plan.matrix);
    FreeUdevPlan(plan);
    if (effect.kind == RuleEffect::Other) {
        Answer("fail wrote %s, but udev gives the panel the matrix \"%s\", not the one of %s: "
               "another rule sets its own",
               run.text, effect.found, what);
        return false;
    }
    Answer("ok %d", effect.kind == RuleEffect::Later ? 1 : 0);
    return true;
}

// assume: the record of what to put back, then the calibration confirmed
// in effect (under udev; on X the user's part sets the matrix itself).
bool Assume() {
    record = PendingCalibration{};
    record.stack = session.options.udev ? Stack::Udev : Stack::X;
    record.previousData = session.found;
    record.newData = session.found;
    record.recordKnown = true;
    if (session.recorded)
        record.recorded = session.confirmed;
    if (!ReadKept(record.previousKept))
        return false;
    if (session.options.udev) {
        RefreshPanel();
        std::snprintf(record.device, sizeof record.device, "%s", session.kernel.syspath);
    }
    if (!WriteRecord())
        return false;
    if (!session.options.udev) {
        Answer("ok 0");
        return true;
    }
    return PutRuleInRun(session.confirmed, "the confirmed calibration", true);
}

// write: the numbers the programs could have written, as they write them;
// the record of what to put back says so before the data file does.
bool Write(const Step &step) {
    const PanelProfile &profile = *session.profile;
    const CalibrationRange &range = step.range;
    if (range.minx < 0 || range.miny < 0 || range.maxx > profile.PanelXmax ||
        range.maxy > profile.PanelYmax || RangeTooNarrow(profile, range)) {
        Answer("fail %d %d %d %d is no calibration %s writes", range.minx, range.maxx, range.miny,
               range.maxy, profile.programName);
        return false;
    }
    char text[CalibTextSize];
    const std::size_t length = FormatCalibData(range, text);
    text[length - 1] = step.flag ? '1' : '0';
    FileBytes &data = session.written;
    data = FileBytes{};
    data.present = true;
    data.size = length;
    std::memcpy(data.bytes, text, length);
    record.newData = data;
    if (!WriteRecord())
        return false;
    const PathBuffer path = DataFilePathOf(profile);
    PathBuffer target;
    int error = FollowLinks(path.text, target);
    if (!error)
        error = ReplaceFileAtomically(target.text, text, length);
    if (error) {
        Answer("fail cannot write %s: %s", path.text, std::strerror(error));
        return false;
    }
    Answer("ok");
    return true;
}

// begin: the new calibration in effect, under udev.
bool Begin() {
    if (!session.options.udev) {
        Answer("ok 0");
        return true;
    }
    return PutRuleInRun(session.written, "the new calibration", false);
}

// keep: what keeps it across a restart, made here from the data file this
// conversation wrote and the numbers and names the steps gave.
bool Keep() {
    const PanelProfile &profile = *session.profile;
    const Stack stack = session.options.udev ? Stack::Udev : Stack::X;
    char kept[PATH_MAX];
    KeptPathOf(profile, stack, kept, sizeof kept);
    int error = 0;
    ApplyProblem problem;
    if (stack == Stack::X) {
        Calibration calibration;
        InputDevice panel{};
        panel.name = session.panel.name;
        panel.hasLibinputMatrix = session.place.hasLibinput;
        std::memcpy(panel.libinputMatrix, session.place.libinput, sizeof panel.libinputMatrix);
        char *text = nullptr;
        std::size_t length = 0;
        std::FILE *config = open_memstream(&text, &length);
        const MappedMonitor monitor = Monitor();
        char layout[1024];
        DescribeMonitor(monitor, session.place.asked, layout, sizeof layout);
        const bool made =
            config &&
            CalibrationOfBytes(session.options, session.written, "", calibration, problem) &&
            WriteKeptXorgConfig(config, panel, calibration, monitor, layout, problem);
        if (config)
            std::fclose(config);
        error = made ? WriteKeptConfiguration(profile, text, length) : EINVAL;
        std::free(text);
    } else {
        UdevPlan plan;
        error = PlanRule(session.written, plan, problem) ? WriteKeptRule(session.options, plan)
                                                         : EINVAL;
        FreeUdevPlan(plan);
    }
    if (!error)
        error = WriteConfirmedData(profile.programName, session.written);
    if (!error)
        error = RemovePendingCalibration(profile.programName);
    if (error) {
        char back[4096];
        PutBackWhatIsLeft(back, sizeof back);
        Answer("fail could not keep it in %s: %s; put the previous calibration back%s%s", kept,
               problem.text[0] ? problem.text : std::strerror(error), back[0] ? ": " : "", back);
        return false;
    }
    char others[2048];
    TakeOthersOutOfEffect(profile, stack, others, sizeof others);
    Answer("ok wrote %s%s%s", kept, others[0] ? "; " : "", others);
    return true;
}

bool Refuse() {
    char said[4096];
    PutBackWhatIsLeft(said, sizeof said);
    Answer("ok %s", said);
    return true;
}

// One step, in its turn; false where it was refused or failed.
bool Take(const Step &step) {
    switch (step.kind) {
    case StepKind::Panel:
        return Identify(step);
    case StepKind::Place:
        session.place = step;
        Answer("ok");
        return true;
    case StepKind::Assume:
        return Assume();
    case StepKind::Write:
        return Write(step);
    case StepKind::Begin:
        return Begin();
    case StepKind::Keep:
        return Keep();
    case StepKind::Refuse:
        return Refuse();
    case StepKind::End:
        Answer("ok");
        return true;
    }
    return false;
}

} // namespace

int ServeSteps(const PanelProfile *program, std::FILE *in, std::FILE *out) {
    session = Session{};
    session.out = out;
    session.asked = program;
    session.stage = Stage::Started;
    session.lock = -1;
    session.guard = -1;
    Answer("ready");
    char line[StepLineMax + 1];
    for (;;) {
        const LineRead read = ReadStepLine(in, line, sizeof line);
        if (read == LineRead::Ended)
            break;
        if (read == LineRead::TooLong) {
            Answer("fail a line longer than %zu bytes: nothing was done", StepLineMax);
            continue;
        }
        Step step{};
        char why[512];
        if (!ParseStep(line, step, why, sizeof why)) {
            Answer("fail %s: nothing was done", why);
            continue;
        }
        Stage next;
        const char *expected = "";
        if (!NextStage(session.stage, step.kind, next, expected)) {
            Answer("fail '%s' comes out of turn, '%s' is next: nothing was done",
                   StepName(step.kind), expected);
            continue;
        }
        if (step.kind == StepKind::Place && session.panel.udev && step.hasLibinput) {
            Answer("fail a rule takes no matrix of libinput's own: nothing was done");
            continue;
        }
        if (Take(step))
            session.stage = next;
        // After "keep" or "refuse", every step but "end" is refused, said
        // why, as one out of turn.
        if (step.kind == StepKind::End)
            break;
    }
    // Whatever a check left that no touch confirmed goes back, before the
    // guard is let go.
    char said[4096];
    PutBackWhatIsLeft(said, sizeof said);
    if (session.guard >= 0)
        close(session.guard);
    return 0;
}
