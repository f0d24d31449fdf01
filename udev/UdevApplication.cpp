#include "UdevApplication.h"

#include "KernelPanelChoice.h"
#include "UdevRuleText.h"
#include "calib/AtomicFileReplace.h"
#include "job/Messages.h"
#include "job/MonitorLayout.h"
#include "mapping/MappingRecord.h"
#include "mapping/ServerSurvey.h"
#include "text/PrintableText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libudev.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef ZELCAL_UDEV_RULES_DIR
#error "ZELCAL_UDEV_RULES_DIR must name the folder of udev rules zelcal-apply --udev writes"
#endif
#ifndef ZELCAL_UDEV_RUN_RULES_DIR
#error "ZELCAL_UDEV_RUN_RULES_DIR must name the folder of rules a reboot forgets"
#endif
#ifndef ZELCAL_UDEVADM
#error "ZELCAL_UDEVADM must name udevadm"
#endif

namespace {

// Where udevd listens while it runs.
constexpr const char *UdevControl = "/run/udev/control";
constexpr const char *MatrixProperty = "LIBINPUT_CALIBRATION_MATRIX";

// The panel among the kernel's devices, as --device names it; nullptr, with
// `problem`, where none can be told.

// Runs udevadm with these arguments; whether it ended well.
bool Udevadm(const char *const *arguments) {
    pid_t pid;
    if (posix_spawn(&pid, ZELCAL_UDEVADM, nullptr, nullptr, const_cast<char *const *>(arguments),
                    environ) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Asks the kernel to announce the device again, as a replug does.
bool Announce(const KernelPanel &panel, const char *action) {
    char path[PATH_MAX + 16];
    std::snprintf(path, sizeof path, "%s/uevent", panel.syspath);
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::size_t length = std::strlen(action);
    bool written = write(fd, action, length) == static_cast<ssize_t>(length);
    close(fd);
    return written;
}

// What udev's database gives the panel now, as libinput reads it when the
// panel is added: the value of LIBINPUT_CALIBRATION_MATRIX, empty for none.
void MatrixInDatabase(const KernelPanel &panel, char *value, std::size_t size) {
    value[0] = '\0';
    udev *context = udev_new();
    if (!context)
        return;
    if (udev_device *device = udev_device_new_from_syspath(context, panel.syspath)) {
        const char *given = udev_device_get_property_value(device, MatrixProperty);
        std::snprintf(value, size, "%s", given ? given : "");
        udev_device_unref(device);
    }
    udev_unref(context);
}

PathBuffer RuleIn(const char *folder, const PanelProfile &profile, const char *kind) {
    PathBuffer path;
    std::snprintf(path.text, sizeof path.text, "%s/99-%s%s.rules", folder, profile.programName,
                  kind);
    return path;
}

} // namespace

const KernelPanel *ChosenKernelPanel(const KernelPanels &list, const char *wanted, bool &byPort,
                                     ApplyProblem &problem) {
    const KernelPanelChoice choice = ChooseKernelPanel(list, wanted);
    char candidates[4096];
    ListKernelCandidates(list, wanted, candidates, sizeof candidates);
    byPort = choice.byPort;
    const KernelPanel *chosen = choice.index >= 0 ? &list.panels[choice.index] : nullptr;
    switch (choice.kind) {
    case KernelPanelChoice::Chosen:
        return chosen;
    case KernelPanelChoice::NoneFound:
        Refuse(problem, "no touch panel is connected");
        break;
    case KernelPanelChoice::Several:
        Refuse(problem, "several devices could be meant, choose one with --device and its node: %s",
               candidates);
        break;
    case KernelPanelChoice::NoSuchDevice:
        Refuse(problem, "no touchscreen nor absolute pointer '%s'; there are: %s",
               PrintableText(wanted).text, candidates);
        break;
    case KernelPanelChoice::Cut:
        Refuse(problem,
               "the kernel's name of '%s' (%s) is too long to be read whole, and a rule for what "
               "was read would never match it",
               PrintableText(chosen->name).text, chosen->node);
        break;
    case KernelPanelChoice::Indistinct:
        Refuse(problem,
               "'%s' (%s) and %s share their name, vendor, product, serial and port: no rule can "
               "tell them apart",
               PrintableText(chosen->name).text, chosen->node, list.panels[choice.other].node);
        break;
    }
    return nullptr;
}

PathBuffer RulePathOf(const PanelProfile &profile) {
    return RuleIn(ZELCAL_UDEV_RULES_DIR, profile, "");
}

PathBuffer RunRulePathOf(const PanelProfile &profile) {
    // Named otherwise than the kept one, which in /etc would hide a file of
    // the same name in /run; and sorted after every program's kept one, so
    // that its matrix is the one udev gives last.
    PathBuffer path;
    std::snprintf(path.text, sizeof path.text, "%s/99-zz-%s.unconfirmed.rules",
                  ZELCAL_UDEV_RUN_RULES_DIR, profile.programName);
    return path;
}

PathBuffer FormerRunRulePathOf(const PanelProfile &profile) {
    return RuleIn(ZELCAL_UDEV_RUN_RULES_DIR, profile, ".unconfirmed");
}

bool PlanUdevRule(Display *d, const ApplyOptions &options, const Calibration &calibration,
                  UdevPlan &plan, ApplyProblem &problem) {
    plan = UdevPlan{};
    // The monitor the panel is calibrated on, and how it is turned: the
    // compositor turns the touch with it after libinput's matrix.
    ServerSurvey survey{};
    SurveyRequest request;
    request.program = options.profile->programName;
    request.names = true;
    request.outputs = true;
    SurveyServer(d, request, survey);
    MappedMonitor monitor;
    const bool mapped =
        MonitorOfPanel(survey.layout, options, monitor, plan.layout, sizeof plan.layout, problem);
    plan.record = mapped && MonitorToRecord(survey.layout, options, monitor.place);
    plan.area = monitor.place.area;
    std::snprintf(plan.monitor, sizeof plan.monitor, "%s", monitor.place.name);
    plan.monitorRecord = survey.monitorRecord;
    FreeServerSurvey(survey);
    if (!mapped)
        return false;
    const TransformationMatrix matrix =
        InPanelFrame(calibration.matrix, OrientationMatrix(monitor.rotation));

    if (!ListKernelPanels(plan.list))
        return Refuse(problem, "cannot ask udev for the input devices");
    bool byPort = false;
    plan.panel = ChosenKernelPanel(plan.list, options.device, byPort, problem);
    if (!plan.panel)
        return false;
    std::FILE *text = open_memstream(&plan.rule, &plan.length);
    if (!text)
        return Refuse(problem, "out of memory");
    const UdevRuleFor ruleFor{plan.panel, calibration.source, plan.layout, monitor.place.area,
                              byPort};
    const bool written = WriteUdevRule(text, ruleFor, matrix);
    std::fclose(text);
    if (!written)
        return Refuse(problem, "the name, serial or port of '%s' cannot stand in a udev rule",
                      PrintableText(plan.panel->name).text);
    FormatLibinputMatrix(matrix, plan.matrix);
    return true;
}

void FreeUdevPlan(UdevPlan &plan) {
    FreeKernelPanels(plan.list);
    std::free(plan.rule);
    plan.rule = nullptr;
    plan.panel = nullptr;
}

int InstallUdevRule(const UdevPlan &plan, const char *path) {
    // udev reads /run/udev/rules.d, but makes it nowhere: on a stock Debian
    // it is not there until someone does. Made as udev's own folders are.
    const PathBuffer folder = DirectoryOf(path);
    if (mkdir(folder.text, 0755) == 0) {
        if (chmod(folder.text, 0755) != 0)
            return errno;
    } else if (errno != EEXIST) {
        return errno;
    }
    return ReplaceFileAtomically(path, plan.rule, plan.length);
}

void RecordUdevMonitor(Display *d, const UdevPlan &plan) {
    // Where the panel is calibrated, for the calibration programs on
    // Xwayland to calibrate there too.
    if (plan.record) {
        WriteMonitorRecord(d, plan.monitorRecord, plan.monitor);
        XSync(d, False);
    }
}

RuleEffect AddPanelAgain(const KernelPanel &panel, const char *wanted) {
    RuleEffect effect{RuleEffect::Later, ""};
    if (access(UdevControl, F_OK) != 0)
        return effect;
    // libinput reads the matrix only when a device is added, and an "add"
    // alone it passes over for a device it has: removed, then added.
    const char *reload[] = {"udevadm", "control", "--reload", nullptr};
    const char *settle[] = {"udevadm", "settle", "--timeout=30", nullptr};
    if (!Udevadm(reload) || !Announce(panel, "remove") || !Announce(panel, "add") ||
        !Udevadm(settle))
        return effect;
    MatrixInDatabase(panel, effect.found, sizeof effect.found);
    effect.kind = std::strcmp(effect.found, wanted) == 0 ? RuleEffect::Now : RuleEffect::Other;
    return effect;
}

bool SayRuleEffect(const KernelPanel &panel, const char *done, const RuleEffect &effect) {
    const Printable name = PrintableText(panel.name);
    switch (effect.kind) {
    case RuleEffect::Later:
        std::printf("%s: %s for '%s' (%s); it takes effect when the panel is next added: at the "
                    "next plug or boot\n",
                    Me, done, name.text, panel.node);
        return true;
    case RuleEffect::Now:
        if (!effect.found[0])
            std::printf("%s: %s for '%s' (%s) and had it added again: libinput has no "
                        "calibration matrix now\n",
                        Me, done, name.text, panel.node);
        else
            std::printf("%s: %s for '%s' (%s) and had it added again: libinput has the new "
                        "matrix now\n",
                        Me, done, name.text, panel.node);
        return true;
    case RuleEffect::Other:
        if (!effect.found[0])
            Say("%s for '%s' (%s) and had it added again, but udev gives it no calibration "
                "matrix: another rule clears it",
                done, name.text, panel.node);
        else
            Say("%s for '%s' (%s) and had it added again, but udev gives it the matrix \"%s\": "
                "another rule sets its own",
                done, name.text, panel.node, PrintableText(effect.found).text);
        return false;
    }
    return false;
}

void PrintUdevRule(Display *d, const ApplyOptions &options, const Calibration &calibration,
                   bool standardOutputOpen) {
    ApplyProblem problem;
    UdevPlan plan;
    if (!PlanUdevRule(d, options, calibration, plan, problem))
        Fail("%s", problem.text);
    std::fwrite(plan.rule, 1, plan.length, stdout);
    FreeUdevPlan(plan);
    FinishStandardOutput(standardOutputOpen);
    std::exit(Applied);
}

void RemoveUdevRule(const ApplyOptions &options, bool standardOutputOpen) {
    const PathBuffer path = RulePathOf(*options.profile);
    const PathBuffer run = RunRulePathOf(*options.profile);
    const PathBuffer former = FormerRunRulePathOf(*options.profile);
    bool removed = false;
    for (const PathBuffer &rule : {path, run, former}) {
        if (unlink(rule.text) == 0)
            removed = true;
        else if (errno != ENOENT)
            Fail("cannot remove %s: %s", rule.text, std::strerror(errno));
    }
    if (!removed) {
        std::printf("%s: there is no %s to remove\n", Me, path.text);
        FinishStandardOutput(standardOutputOpen);
        std::exit(Applied);
    }
    // The panel is added again for libinput to drop the matrix now, where it
    // is here to be.
    KernelPanels list;
    ApplyProblem problem;
    bool byPort;
    const KernelPanel *panel =
        ListKernelPanels(list) ? ChosenKernelPanel(list, options.device, byPort, problem) : nullptr;
    if (panel) {
        char done[PATH_MAX + 16];
        std::snprintf(done, sizeof done, "removed %s", path.text);
        RuleEffect effect = AddPanelAgain(*panel, "");
        // Another rule's matrix, where one gives it, is no rule of ours.
        if (effect.kind == RuleEffect::Other)
            std::printf("%s: %s for '%s' (%s) and had it added again: libinput now has the "
                        "matrix \"%s\" that another rule gives it\n",
                        Me, done, PrintableText(panel->name).text, panel->node,
                        PrintableText(effect.found).text);
        else if (effect.kind == RuleEffect::Later)
            std::printf("%s: %s; '%s' (%s) keeps its matrix until it is next added: at the next "
                        "plug or boot\n",
                        Me, done, PrintableText(panel->name).text, panel->node);
        else
            SayRuleEffect(*panel, done, effect);
    } else {
        std::printf("%s: removed %s; no panel is here to take it now\n", Me, path.text);
    }
    FreeKernelPanels(list);
    FinishStandardOutput(standardOutputOpen);
    std::exit(Applied);
}
