#include "UdevApplication.h"

#include "KernelPanelChoice.h"
#include "KernelPanels.h"
#include "UdevRuleText.h"
#include "calib/AtomicFileReplace.h"
#include "job/CalibrationSource.h"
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
#include <sys/wait.h>
#include <unistd.h>

#ifndef ZELCAL_UDEV_RULES_DIR
#error "ZELCAL_UDEV_RULES_DIR must name the folder of udev rules zelcal-apply --udev writes"
#endif
#ifndef ZELCAL_UDEVADM
#error "ZELCAL_UDEVADM must name udevadm"
#endif

namespace {

// Where udevd listens while it runs.
constexpr const char *UdevControl = "/run/udev/control";
constexpr const char *MatrixProperty = "LIBINPUT_CALIBRATION_MATRIX";

// The panel among the kernel's devices, as --device names it; the end, with
// one line, where none can be told.
const KernelPanel &ChosenPanel(const KernelPanels &list, const char *wanted, bool &byPort) {
    const KernelPanelChoice choice = ChooseKernelPanel(list, wanted);
    char candidates[4096];
    ListKernelCandidates(list, wanted, candidates, sizeof candidates);
    byPort = choice.byPort;
    switch (choice.kind) {
    case KernelPanelChoice::Chosen:
        return list.panels[choice.index];
    case KernelPanelChoice::NoneFound:
        Fail("no touch panel: udev knows no touchscreen nor other absolute pointer");
    case KernelPanelChoice::Several:
        Fail("several devices could be meant, choose one with --device and its node: %s",
             candidates);
    case KernelPanelChoice::NoSuchDevice:
        Fail("no touchscreen nor absolute pointer '%s'; there are: %s", PrintableText(wanted).text,
             candidates);
    case KernelPanelChoice::Cut:
        Fail("the kernel's name of '%s' (%s) is too long to be read whole, and a rule for what "
             "was read would never match it",
             PrintableText(list.panels[choice.index].name).text, list.panels[choice.index].node);
    case KernelPanelChoice::Indistinct:
        Fail("'%s' (%s) and %s share their name, vendor, product, serial and port: no rule can "
             "tell them apart",
             PrintableText(list.panels[choice.index].name).text, list.panels[choice.index].node,
             list.panels[choice.other].node);
    }
    std::abort();
}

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

// Where a udev daemon runs: the rules read afresh, and the panel removed and
// added again, as a replug does (libinput reads the matrix only when a
// device is added; an "add" alone it ignores for a device it has), then
// udev's work waited for. False where no daemon runs, or any step failed.
bool AddedAgain(const KernelPanel &panel) {
    if (access(UdevControl, F_OK) != 0)
        return false;
    const char *reload[] = {"udevadm", "control", "--reload", nullptr};
    const char *settle[] = {"udevadm", "settle", "--timeout=30", nullptr};
    return Udevadm(reload) && Announce(panel, "remove") && Announce(panel, "add") &&
           Udevadm(settle);
}

// Says what is so of the panel's matrix now that the rule `path` was
// written, giving `wanted`: status 0 only where the panel has it, or will
// have it when next added.
int SayWhatTookEffect(const KernelPanel &panel, const char *path, const char *wanted) {
    const Printable name = PrintableText(panel.name);
    if (!AddedAgain(panel)) {
        std::printf("%s: wrote %s for '%s' (%s); it takes effect when the panel is next added: "
                    "at the next plug or boot\n",
                    Me, path, name.text, panel.node);
        return Applied;
    }
    char value[1024];
    MatrixInDatabase(panel, value, sizeof value);
    if (std::strcmp(value, wanted) == 0) {
        std::printf("%s: wrote %s for '%s' (%s) and had it added again: libinput has the new "
                    "matrix now\n",
                    Me, path, name.text, panel.node);
        return Applied;
    }
    if (!value[0])
        Say("wrote %s for '%s' (%s) and had it added again, but udev gives it no calibration "
            "matrix: another rule clears it",
            path, name.text, panel.node);
    else
        Say("wrote %s for '%s' (%s) and had it added again, but udev gives it the matrix \"%s\", "
            "not \"%s\": another rule sets its own",
            path, name.text, panel.node, PrintableText(value).text, wanted);
    return Failed;
}

// Says what is so of the panel's matrix now that the rule `path` is gone.
void SayWhatRemovalLeft(const KernelPanel &panel, const char *path) {
    const Printable name = PrintableText(panel.name);
    if (!AddedAgain(panel)) {
        std::printf("%s: removed %s; '%s' (%s) keeps its matrix until it is next added: at the "
                    "next plug or boot\n",
                    Me, path, name.text, panel.node);
        return;
    }
    char value[1024];
    MatrixInDatabase(panel, value, sizeof value);
    if (!value[0])
        std::printf("%s: removed %s and had '%s' (%s) added again: libinput has no calibration "
                    "matrix now\n",
                    Me, path, name.text, panel.node);
    else
        std::printf("%s: removed %s and had '%s' (%s) added again: libinput now has the matrix "
                    "\"%s\" that another rule gives it\n",
                    Me, path, name.text, panel.node, PrintableText(value).text);
}

PathBuffer RulePathOf(const PanelProfile &profile) {
    PathBuffer path;
    std::snprintf(path.text, sizeof path.text, "%s/99-%s.rules", ZELCAL_UDEV_RULES_DIR,
                  profile.programName);
    return path;
}

} // namespace

void ApplyToUdev(Display *d, const ApplyOptions &options, bool standardOutputOpen) {
    ApplyProblem problem;
    Calibration calibration;
    if (!ReadCalibration(options, calibration, problem))
        Fail("%s", problem.text);

    // The monitor the panel is calibrated on, and how it is turned: the
    // compositor turns the touch with it after libinput's matrix.
    ServerSurvey survey{};
    SurveyRequest request;
    request.program = options.profile->programName;
    request.names = true;
    request.outputs = true;
    SurveyServer(d, request, survey);
    MappedMonitor monitor;
    char layout[1024];
    if (!MonitorOfPanel(survey.layout, options, monitor, layout, sizeof layout, problem))
        Fail("%s", problem.text);
    const TransformationMatrix matrix =
        InPanelFrame(calibration.matrix, OrientationMatrix(monitor.rotation));

    KernelPanels list;
    if (!ListKernelPanels(list))
        Fail("cannot ask udev for the input devices");
    bool byPort = false;
    const KernelPanel &panel = ChosenPanel(list, options.device, byPort);

    char *rule = nullptr;
    std::size_t length = 0;
    std::FILE *text = open_memstream(&rule, &length);
    if (!text)
        Fail("out of memory");
    const UdevRuleFor ruleFor{&panel, calibration.source, layout, monitor.place.area, byPort};
    bool written = WriteUdevRule(text, ruleFor, matrix);
    std::fclose(text);
    if (!written)
        Fail("the name, serial or port of '%s' cannot stand in a udev rule",
             PrintableText(panel.name).text);
    if (options.printConfig) {
        std::fwrite(rule, 1, length, stdout);
        std::free(rule);
        FinishStandardOutput(standardOutputOpen);
        std::exit(Applied);
    }

    const PathBuffer path = RulePathOf(*options.profile);
    if (int error = ReplaceFileAtomically(path.text, rule, length))
        Fail("cannot write %s: %s", path.text, std::strerror(error));
    std::free(rule);
    // Where the panel is calibrated, for the calibration programs on
    // Xwayland to calibrate there too.
    if (MonitorToRecord(survey.layout, options, monitor.place)) {
        WriteMonitorRecord(d, survey.monitorRecord, monitor.place.name);
        XSync(d, False);
    }
    char numbers[LibinputMatrixSize];
    FormatLibinputMatrix(matrix, numbers);
    const int status = SayWhatTookEffect(panel, path.text, numbers);
    if (options.verbose) {
        std::printf("%s: area: %s\n", Me, layout);
        std::printf("%s: libinput matrix %s from %s\n", Me, numbers, calibration.source);
    }
    FreeKernelPanels(list);
    FinishStandardOutput(standardOutputOpen);
    std::exit(status);
}

void RemoveUdevRule(const ApplyOptions &options, bool standardOutputOpen) {
    const PathBuffer path = RulePathOf(*options.profile);
    if (unlink(path.text) != 0) {
        if (errno != ENOENT)
            Fail("cannot remove %s: %s", path.text, std::strerror(errno));
        std::printf("%s: there is no %s to remove\n", Me, path.text);
        FinishStandardOutput(standardOutputOpen);
        std::exit(Applied);
    }
    // The panel is added again for libinput to drop the matrix now, where it
    // is here to be.
    KernelPanels list;
    if (ListKernelPanels(list) && ChooseKernelPanel(list, options.device).index >= 0) {
        bool byPort;
        SayWhatRemovalLeft(ChosenPanel(list, options.device, byPort), path.text);
    } else {
        std::printf("%s: removed %s; no panel is here to take it now\n", Me, path.text);
    }
    FreeKernelPanels(list);
    FinishStandardOutput(standardOutputOpen);
    std::exit(Applied);
}
