#include "CompositorOverride.h"

#include "mapping/LibinputMatrixText.h"
#include "text/PrintableText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A program of the system's, by name: none found in a folder a user may
// put things in first.
bool SystemProgram(const char *name, char *path, std::size_t size) {
    for (const char *folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        std::snprintf(path, size, "%s/%s", folder, name);
        if (access(path, X_OK) == 0)
            return true;
    }
    return false;
}

// What a program printed, its standard error and input closed; false where
// it could not run or did not end well.
bool Output(const char *path, const char *const *arguments, char *out, std::size_t size) {
    int pipes[2];
    if (size == 0 || pipe2(pipes, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const bool started = posix_spawn(&pid, path, &actions, nullptr,
                                     const_cast<char *const *>(arguments), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipes[1]);
    std::size_t used = 0;
    for (ssize_t got; started && used + 1 < size; used += static_cast<std::size_t>(got)) {
        got = read(pipes[0], out + used, size - 1 - used);
        if (got < 0 && errno == EINTR) {
            got = 0;
            continue;
        }
        if (got <= 0)
            break;
    }
    out[used] = '\0';
    close(pipes[0]);
    int status = 0;
    while (started && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Six numbers from a text of numbers and separators ("[ 1.0, 0.0, ... ]",
// "1 0 0 0 1 0"); false where there are not six.
bool SixNumbers(const char *text, double (&numbers)[6]) {
    int count = 0;
    for (const char *at = text; *at && count < 6;) {
        char *end;
        const double value = std::strtod(at, &end);
        if (end == at) {
            ++at;
            continue;
        }
        numbers[count++] = value;
        at = end;
    }
    return count == 6;
}

bool Differ(const double (&a)[6], const double (&b)[6]) {
    for (int i = 0; i < 6; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-4)
            return true;
    return false;
}

void Numbers(const double (&n)[6], char *text, std::size_t size) {
    TransformationMatrix matrix{{n[0], n[1], n[2], n[3], n[4], n[5], 0, 0, 1}};
    char written[LibinputMatrixSize];
    if (!FormatLibinputMatrix(matrix, written))
        std::snprintf(written, sizeof written, "%g %g %g %g %g %g", n[0], n[1], n[2], n[3], n[4],
                      n[5]);
    std::snprintf(text, size, "%s", written);
}

// sway: its input devices as swaymsg lists them; the touch device of the
// panel's name, and the calibration matrix sway gives it.
bool SwaysMatrix(const KernelPanel &panel, double (&matrix)[6]) {
    const char *socket = std::getenv("SWAYSOCK");
    char path[256];
    if (!socket || !*socket || !SystemProgram("swaymsg", path, sizeof path))
        return false;
    const char *arguments[] = {"swaymsg", "-s", socket, "-r", "-t", "get_inputs", nullptr};
    static char inputs[1 << 16];
    if (!Output(path, arguments, inputs, sizeof inputs))
        return false;
    // Not a JSON reader: the device's name, as a value, and the first
    // calibration matrix after it, within the same device's record.
    char name[600];
    std::snprintf(name, sizeof name, "\"name\": \"%s\"", panel.name);
    const char *at = std::strstr(inputs, name);
    if (!at)
        return false;
    const char *next = std::strstr(at + 1, "\"identifier\"");
    const char *found = std::strstr(at, "\"calibration_matrix\"");
    if (!found || (next && found > next))
        return false;
    const char *close = std::strchr(found, ']');
    if (!close)
        return false;
    char list[512];
    std::snprintf(list, sizeof list, "%.*s", static_cast<int>(close - found), found + 20);
    return SixNumbers(list, matrix);
}

// KWin: its input device's calibration matrix and libinput's default, over
// D-Bus, as busctl reads them.
bool KWinsMatrices(const KernelPanel &panel, double (&own)[6], double (&byDefault)[6]) {
    const char *desktop = std::getenv("XDG_CURRENT_DESKTOP");
    char path[256];
    if (!desktop || !std::strstr(desktop, "KDE") || !SystemProgram("busctl", path, sizeof path))
        return false;
    const char *node = std::strrchr(panel.node, '/');
    char object[128];
    std::snprintf(object, sizeof object, "/org/kde/KWin/InputDevice/%s", node ? node + 1 : "");
    char value[1024];
    const char *current[] = {"busctl",
                             "--user",
                             "get-property",
                             "org.kde.KWin",
                             object,
                             "org.kde.KWin.InputDevice",
                             "calibrationMatrix",
                             nullptr};
    if (!Output(path, current, value, sizeof value) || !SixNumbers(value, own))
        return false;
    const char *fallback[] = {"busctl",
                              "--user",
                              "get-property",
                              "org.kde.KWin",
                              object,
                              "org.kde.KWin.InputDevice",
                              "defaultCalibrationMatrix",
                              nullptr};
    return Output(path, fallback, value, sizeof value) && SixNumbers(value, byDefault);
}

} // namespace

void CompositorOverride(const KernelPanel &panel, const char *ruleMatrix, char *text,
                        std::size_t size) {
    const Printable name = PrintableText(panel.name);
    double rule[6] = {1, 0, 0, 0, 1, 0};
    if (ruleMatrix[0])
        SixNumbers(ruleMatrix, rule);
    double own[6], byDefault[6];
    char numbers[LibinputMatrixSize], ruled[LibinputMatrixSize];
    if (SwaysMatrix(panel, own)) {
        if (!Differ(own, rule)) {
            text[0] = '\0';
            return;
        }
        Numbers(own, numbers, sizeof numbers);
        Numbers(rule, ruled, sizeof ruled);
        std::snprintf(text, size,
                      "sway's own calibration_matrix for '%s' (%s) replaces the rule's (%s): "
                      "remove calibration_matrix from its input block, and reload sway",
                      name.text, numbers, ruled);
        return;
    }
    if (KWinsMatrices(panel, own, byDefault)) {
        if (!Differ(own, byDefault)) {
            text[0] = '\0';
            return;
        }
        Numbers(own, numbers, sizeof numbers);
        Numbers(byDefault, ruled, sizeof ruled);
        std::snprintf(text, size,
                      "KWin's own calibration matrix for '%s' (%s) replaces libinput's default "
                      "from the rule (%s): reset it in System Settings, Touchscreen",
                      name.text, numbers, ruled);
        return;
    }
    std::snprintf(text, size,
                  "a calibration matrix of the compositor's own may replace the rule's: see "
                  "COMPOSITORS in zelcal-apply(1)");
}
