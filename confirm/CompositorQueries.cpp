/*
 * Finds the calibration matrix that sway, KWin, labwc or niri gives a touch panel, and returns
 * false where it gets none. KWin is asked by running busctl, and what it prints goes to the parser
 * in CompositorSettings. For labwc and niri, the configuration file is read into one shared
 * buffer, which their parsers then modify in place. Callers of those two also get the path of the
 * file tried last.
 */
#include "CompositorQueries.h"

#include "CompositorSettings.h"
#include "SwaySession.h"
#include "SystemProgramRun.h"
#include "udev/PanelNow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A configuration file's text, whole, at most `size` - 1 bytes; false
// where it cannot be read.
bool ReadConfiguration(const char *path, char *text, std::size_t size) {
    // The "e" opens the file close-on-exec, so that a program started meanwhile does not inherit
    // the descriptor.
    std::FILE *file = std::fopen(path, "re");
    if (!file)
        return false;
    // One byte stays free for the NUL, on which the string searches of the parsers depend.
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
    // A user's file that cannot be opened leads to the system's, and `path` is overwritten with
    // it, so on success `path` names the file whose text was read.
    if (path[0] && ReadConfiguration(path, text, textSize))
        return true;
    std::snprintf(path, size, "%s", system);
    return ReadConfiguration(path, text, textSize);
}

// Either sign is enough. XDG_CURRENT_DESKTOP may list several names separated by colons, hence the
// search within it: "labwc:wlroots" counts as labwc.
bool Running(const char *variable, const char *desktop) {
    const char *set = std::getenv(variable);
    const char *current = std::getenv("XDG_CURRENT_DESKTOP");
    return (set && *set) || (current && std::strstr(current, desktop));
}

// Holds 262144 bytes, too much to put on the stack lightly. LabwcsMatrix and NirisMatrix both fill
// it, so a text lasts only until the next of these calls, and two must not run at once.
char configuration[1 << 18];

} // namespace

bool SwaysMatrix(const KernelPanel &panel, double (&matrix)[6]) {
    SwayTouchInput input;
    if (!SwaysTouchInput(panel.name, input) || !input.hasMatrix)
        return false;
    std::memcpy(matrix, input.matrix, sizeof matrix);
    return true;
}

bool KWinObjectOfPanel(const KernelPanel &panel, char *object, std::size_t size) {
    // Plugged in again, as the user may have done for the rule, it is
    // another device of KWin's, under its new node's name.
    KernelPanel now;
    return PanelNow(panel, now) && KWinInputDeviceObject(now.node, object, size);
}

bool KWinMatrixProperty(const char *object, const char *property, double (&matrix)[6],
                        KWinMatrixForm *form) {
    char path[256];
    if (!SystemProgram("busctl", path, sizeof path))
        return false;
    const char *arguments[] = {"busctl",       "--user", "get-property",
                               "org.kde.KWin", object,   KWinDeviceInterface,
                               property,       nullptr};
    char value[1024];
    return Output(path, arguments, value, sizeof value) &&
           KWinCalibrationMatrix(value, matrix, form);
}

bool KWinsMatrices(const KernelPanel &panel, double (&own)[6], double (&byDefault)[6]) {
    const char *desktop = std::getenv("XDG_CURRENT_DESKTOP");
    char object[128];
    // The order matters: outside a KDE session no busctl is started. Where only the second
    // property fails, `own` is already filled although the result is false.
    return desktop && std::strstr(desktop, "KDE") &&
           KWinObjectOfPanel(panel, object, sizeof object) &&
           KWinMatrixProperty(object, "calibrationMatrix", own, nullptr) &&
           KWinMatrixProperty(object, "defaultCalibrationMatrix", byDefault, nullptr);
}

bool LabwcsMatrix(const KernelPanel &panel, double (&matrix)[6], char *path, std::size_t size) {
    if (!Running("LABWC_PID", "labwc"))
        return false;
    const char *dirs = std::getenv("XDG_CONFIG_DIRS");
    if (!dirs || !*dirs)
        dirs = "/etc/xdg";
    char system[4096];
    // Only the first folder of the colon-separated list is used: "/etc/xdg:/opt/xdg" is cut after
    // 8 characters and gives "/etc/xdg/labwc/rc.xml".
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
    // A file named by NIRI_CONFIG stands alone: if it cannot be read, the usual places are not
    // tried instead.
    if (const char *named = std::getenv("NIRI_CONFIG"); named && *named) {
        std::snprintf(path, size, "%s", named);
        read = ReadConfiguration(path, configuration, sizeof configuration);
    } else {
        read = FirstConfiguration("niri/config.kdl", "/etc/niri/config.kdl", path, size,
                                  configuration, sizeof configuration);
    }
    return read && NiriCalibrationMatrix(configuration, matrix);
}
