#include "CompositorQueries.h"

#include "CompositorSettings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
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

// A configuration file's text, whole, at most `size` - 1 bytes; false
// where it cannot be read.
bool ReadConfiguration(const char *path, char *text, std::size_t size) {
    std::FILE *file = std::fopen(path, "re");
    if (!file)
        return false;
    const std::size_t got = std::fread(text, 1, size - 1, file);
    text[got] = '\0';
    std::fclose(file);
    return true;
}

// The first of a compositor's configuration files that is there: the
// user's (XDG_CONFIG_HOME, else ~/.config), then the system's.
bool FirstConfiguration(const char *own, const char *system, char *path, std::size_t size,
                        char *text, std::size_t textSize) {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    if (config && *config)
        std::snprintf(path, size, "%s/%s", config, own);
    else if (home && *home)
        std::snprintf(path, size, "%s/.config/%s", home, own);
    else
        path[0] = '\0';
    if (path[0] && ReadConfiguration(path, text, textSize))
        return true;
    std::snprintf(path, size, "%s", system);
    return ReadConfiguration(path, text, textSize);
}

bool Running(const char *variable, const char *desktop) {
    const char *set = std::getenv(variable);
    const char *current = std::getenv("XDG_CURRENT_DESKTOP");
    return (set && *set) || (current && std::strstr(current, desktop));
}

char configuration[1 << 18];

} // namespace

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

bool KWinsMatrices(const KernelPanel &panel, double (&own)[6], double (&byDefault)[6]) {
    const char *desktop = std::getenv("XDG_CURRENT_DESKTOP");
    char path[256];
    if (!desktop || !std::strstr(desktop, "KDE") || !SystemProgram("busctl", path, sizeof path))
        return false;
    char object[128];
    if (!KWinInputDeviceObject(panel.node, object, sizeof object))
        return false;
    char value[1024];
    const char *current[] = {"busctl",
                             "--user",
                             "get-property",
                             "org.kde.KWin",
                             object,
                             "org.kde.KWin.InputDevice",
                             "calibrationMatrix",
                             nullptr};
    if (!Output(path, current, value, sizeof value) || !KWinCalibrationMatrix(value, own))
        return false;
    const char *fallback[] = {"busctl",
                              "--user",
                              "get-property",
                              "org.kde.KWin",
                              object,
                              "org.kde.KWin.InputDevice",
                              "defaultCalibrationMatrix",
                              nullptr};
    return Output(path, fallback, value, sizeof value) && KWinCalibrationMatrix(value, byDefault);
}

bool LabwcsMatrix(const KernelPanel &panel, double (&matrix)[6], char *path, std::size_t size) {
    if (!Running("LABWC_PID", "labwc"))
        return false;
    const char *dirs = std::getenv("XDG_CONFIG_DIRS");
    if (!dirs || !*dirs)
        dirs = "/etc/xdg";
    char system[4096];
    std::snprintf(system, sizeof system, "%.*s/labwc/rc.xml",
                  static_cast<int>(std::strcspn(dirs, ":")), dirs);
    return FirstConfiguration("labwc/rc.xml", system, path, size, configuration,
                              sizeof configuration) &&
           LabwcCalibrationMatrix(configuration, panel.name, matrix);
}

bool NirisMatrix(double (&matrix)[6], char *path, std::size_t size) {
    if (!Running("NIRI_SOCKET", "niri"))
        return false;
    bool read;
    if (const char *named = std::getenv("NIRI_CONFIG"); named && *named) {
        std::snprintf(path, size, "%s", named);
        read = ReadConfiguration(path, configuration, sizeof configuration);
    } else {
        read = FirstConfiguration("niri/config.kdl", "/etc/niri/config.kdl", path, size,
                                  configuration, sizeof configuration);
    }
    return read && NiriCalibrationMatrix(configuration, matrix);
}
