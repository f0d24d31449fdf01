/*
 * Has a changed rule take effect without a replug, and reports what came of it. AddPanelAgain
 * makes udevd read its rules, sends the kernel's remove and add events for the panel, waits until
 * udev is done and reads the matrix back from udev's database. SayRuleEffect turns that result
 * into one line and a yes or no. The matrix read back, not the success of the steps, decides
 * between Now and Other.
 */
#include "PanelAddedAgain.h"

#include "job/Messages.h"
#include "text/PrintableText.h"
#include "text/Translation.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <libudev.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef ZELCAL_UDEVADM
#error "ZELCAL_UDEVADM must name udevadm"
#endif

namespace {

// Where udevd listens while it runs.
constexpr const char *UdevControl = "/run/udev/control";
constexpr const char *MatrixProperty = "LIBINPUT_CALIBRATION_MATRIX";

// Runs udevadm with these arguments; whether it ended well.
bool Udevadm(const char *const *arguments) {
    pid_t pid;
    if (posix_spawn(&pid, ZELCAL_UDEVADM, nullptr, nullptr, const_cast<char *const *>(arguments),
                    environ) != 0)
        return false;
    int status = 0;
    // A signal can interrupt the wait; without the retry `status` would be judged before udevadm
    // has ended, and the child left behind.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An end by a signal counts as failure, as does a nonzero exit status.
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
    // The action has to go out in a single write; a short one counts as failed.
    bool written = write(fd, action, length) == static_cast<ssize_t>(length);
    close(fd);
    return written;
}

} // namespace

void MatrixInDatabase(const KernelPanel &panel, char *value, std::size_t size) {
    // Emptied first, so that a device or a udev that cannot be reached reads as no matrix. `size`
    // must be at least 1.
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

RuleEffect AddPanelAgain(const KernelPanel &panel, const char *wanted) {
    RuleEffect effect{RuleEffect::Later, ""};
    // Without a daemon nobody would handle the events, so none are sent.
    if (access(UdevControl, F_OK) != 0)
        return effect;
    // libinput reads the matrix only when a device is added, and an "add"
    // alone it passes over for a device it has: removed, then added.
    const char *reload[] = {"udevadm", "control", "--reload", nullptr};
    const char *settle[] = {"udevadm", "settle", "--timeout=30", nullptr};
    // The order matters: the rules are reloaded before the add event that is to use them, and the
    // wait comes before the matrix is read, as udev handles events in its own time and the old
    // value could still be there. The first step that fails ends the chain, and the answer stays
    // Later.
    if (!Udevadm(reload) || !Announce(panel, "remove") || !Announce(panel, "add") ||
        !Udevadm(settle))
        return effect;
    MatrixInDatabase(panel, effect.found, sizeof effect.found);
    // Compared as text, not as numbers: "1 0 0 0 1 0" and "1.0 0 0 0 1 0" differ, so `wanted` has
    // to be spelt as the rule spells it. An empty `wanted` is met by a panel without a matrix.
    effect.kind = std::strcmp(effect.found, wanted) == 0 ? RuleEffect::Now : RuleEffect::Other;
    return effect;
}

bool SayRuleEffect(const KernelPanel &panel, const char *done, const RuleEffect &effect) {
    const Printable name = PrintableText(panel.name);
    switch (effect.kind) {
    case RuleEffect::Later:
        std::printf(_("%s: %s for '%s' (%s); it takes effect when the panel is next added: at the "
                      "next plug or boot\n"),
                    Me, done, name.text, panel.node);
        return true;
    case RuleEffect::Now:
        // An empty matrix is a success here only because none was wanted, as after a rule's
        // removal.
        if (!effect.found[0])
            std::printf(_("%s: %s for '%s' (%s) and had it added again: libinput has no "
                          "calibration matrix now\n"),
                        Me, done, name.text, panel.node);
        else
            std::printf(_("%s: %s for '%s' (%s) and had it added again: libinput has the new "
                          "matrix now\n"),
                        Me, done, name.text, panel.node);
        return true;
    case RuleEffect::Other:
        // An empty `found` means here that a matrix was wanted and udev gives none.
        if (!effect.found[0])
            Say(_("%s for '%s' (%s) and had it added again, but udev gives it no calibration "
                  "matrix: another rule clears it"),
                done, name.text, panel.node);
        else
            Say(_("%s for '%s' (%s) and had it added again, but udev gives it the matrix \"%s\": "
                  "another rule sets its own"),
                done, name.text, panel.node, PrintableText(effect.found).text);
        return false;
    }
    return false;
}
