#include "UdevApplication.h"

#include "KernelPanels.h"
#include "UdevRuleText.h"
#include "calib/AtomicFileReplace.h"
#include "input/DeviceChoice.h"
#include "job/CalibrationSource.h"
#include "job/Messages.h"
#include "job/MonitorLayout.h"
#include "mapping/MappingRecord.h"
#include "mapping/ServerSurvey.h"
#include "text/ItemList.h"
#include "text/PrintableText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef ZELCAL_UDEV_RULES_DIR
#error "ZELCAL_UDEV_RULES_DIR must name the folder of udev rules zelcal-apply --udev writes"
#endif

namespace {

// Where udevd listens while it runs.
constexpr const char *UdevControl = "/run/udev/control";

// "'eGalax Inc. USB TouchController' (/dev/input/event20), ..." for the
// devices that could be meant.
void ListPanels(const KernelPanels &list, const InputDevice *devices, char *text,
                std::size_t size) {
    ItemList items = StartItemList(text, size);
    for (int i = 0; i < list.count; ++i)
        if (devices[i].state == InputDevice::Panel)
            AddItem(items, "'%s' (%s)", PrintableText(list.panels[i].name).text,
                    list.panels[i].node);
}

// The panel among the kernel's devices: the only touchscreen, else the only
// other absolute pointer, or the one --device names.
const KernelPanel &ChooseKernelPanel(const KernelPanels &list, const char *wanted) {
    bool touchscreens = false;
    for (int i = 0; i < list.count; ++i)
        touchscreens = touchscreens || list.panels[i].touchscreen;
    const std::size_t count = list.count > 0 ? static_cast<std::size_t>(list.count) : 1;
    auto *devices = static_cast<InputDevice *>(std::calloc(count, sizeof(InputDevice)));
    if (!devices)
        std::abort();
    for (int i = 0; i < list.count; ++i) {
        const KernelPanel &panel = list.panels[i];
        const bool candidate = panel.touchscreen || !touchscreens;
        devices[i] = {panel.number,
                      panel.name,
                      candidate ? InputDevice::Panel : InputDevice::NoPanel,
                      0,
                      0,
                      0,
                      0};
    }
    DeviceChoice choice = ChooseDevice(devices, list.count, wanted);
    char candidates[4096];
    ListPanels(list, devices, candidates, sizeof candidates);
    std::free(devices);
    switch (choice.kind) {
    case DeviceChoice::Chosen:
        return list.panels[choice.index];
    case DeviceChoice::NoneFound:
        Fail("no touch panel: udev knows no touchscreen nor other absolute pointer");
    case DeviceChoice::Several:
        Fail("several devices could be meant, choose one with --device: %s", candidates);
    default:
        Fail("no touchscreen nor absolute pointer '%s'; there are: %s", PrintableText(wanted).text,
             candidates);
    }
}

// Runs udevadm with these arguments, from where Debian keeps it; whether it
// ended well.
bool Udevadm(const char *const *arguments) {
    const char *path = access("/usr/bin/udevadm", X_OK) == 0 ? "/usr/bin/udevadm" : "/bin/udevadm";
    pid_t pid;
    if (posix_spawn(&pid, path, nullptr, nullptr, const_cast<char *const *>(arguments), environ) !=
        0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Asks the kernel to announce the device again, as a replug does: libinput
// reads the matrix only when a device is added.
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

// Where a udev daemon runs: its rules read afresh, and the panel removed and
// added again, so that it has the new matrix now.
bool TakeEffectNow(const KernelPanel &panel) {
    if (access(UdevControl, F_OK) != 0)
        return false;
    const char *reload[] = {"udevadm", "control", "--reload", nullptr};
    return Udevadm(reload) && Announce(panel, "remove") && Announce(panel, "add");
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
    const KernelPanel &panel = ChooseKernelPanel(list, options.device);

    char *rule = nullptr;
    std::size_t length = 0;
    std::FILE *text = open_memstream(&rule, &length);
    if (!text)
        Fail("out of memory");
    bool written = WriteUdevRule(text, panel, calibration.source, layout, matrix);
    std::fclose(text);
    if (!written)
        Fail("the name or serial of '%s' cannot stand in a udev rule",
             PrintableText(panel.name).text);
    if (options.printConfig) {
        std::fwrite(rule, 1, length, stdout);
        std::free(rule);
        FinishStandardOutput(standardOutputOpen);
        std::exit(Applied);
    }

    char path[PATH_MAX];
    std::snprintf(path, sizeof path, "%s/99-%s.rules", ZELCAL_UDEV_RULES_DIR,
                  options.profile->programName);
    if (int error = ReplaceFileAtomically(path, rule, length))
        Fail("cannot write %s: %s", path, std::strerror(error));
    std::free(rule);
    // Where the panel is calibrated, for the calibration programs on
    // Xwayland to calibrate there too.
    if (MonitorToRecord(survey.layout, options, monitor.place)) {
        WriteMonitorRecord(d, survey.monitorRecord, monitor.place.name);
        XSync(d, False);
    }
    const Printable name = PrintableText(panel.name);
    if (TakeEffectNow(panel))
        std::printf("%s: wrote %s for '%s' (%s) and had it added again: libinput has the new "
                    "matrix now\n",
                    Me, path, name.text, panel.node);
    else
        std::printf("%s: wrote %s for '%s' (%s); it takes effect when the panel is next added: at "
                    "the next plug or boot\n",
                    Me, path, name.text, panel.node);
    if (options.verbose) {
        char numbers[LibinputMatrixSize];
        FormatLibinputMatrix(matrix, numbers);
        std::printf("%s: area: %s\n", Me, layout);
        std::printf("%s: libinput matrix %s from %s\n", Me, numbers, calibration.source);
    }
    FreeKernelPanels(list);
    FinishStandardOutput(standardOutputOpen);
    std::exit(Applied);
}
