/*
 * Sets KWin's calibration matrix for a panel, both live over D-Bus and in the user's kcminputrc,
 * and can undo both. PutCalibrationInKWin records the old state in `changed`, sets the property,
 * then writes the file, and undoes the property itself if a step fails. After a success, the
 * caller ends the change with PutKWinCalibrationBack or KeepKWinCalibration. The record and
 * buffers are at file scope, so one change can be pending at a time, and calls must not overlap.
 */
#include "KWinCalibration.h"

#include "CompositorQueries.h"
#include "KdeInputSettings.h"
#include "SystemProgramRun.h"
#include "calib/AtomicFileReplace.h"
#include "calib/LinkFollowing.h"
#include "text/PrintableText.h"
#include "text/Translation.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr const char *Key = "CalibrationMatrix";

// A settings file's bytes, NUL after them.
struct SettingsBytes {
    bool present;
    // At most 65535, as the last byte of the array is for the NUL.
    std::size_t size;
    char bytes[1 << 16];
};

// What PutCalibrationInKWin changed, to be put back. One at a time, at file
// scope: a static within a function would bring in the C++ runtime's guard.
struct Changed {
    // `property` and `file` say what is still to be put back; the other members mean something
    // only while one of these is set.
    bool property;
    KernelPanel panel;
    double before[6];
    bool file;
    char path[PATH_MAX];
    char group[KdeGroupSize];
    bool hadEntry;
    char entry[1024];
    // `previous` is the file before the change and `written` the file as this code left it.
    // Comparing the latter with the file on disk shows whether something else has written there
    // since.
    SettingsBytes previous, written;
} changed;
// Scratch space for the file as it is at the moment, used by KWinSavedMatrix and
// PutKWinCalibrationBack.
SettingsBytes now;

// Returns 0 or an errno value. A missing file is no error: it gives 0 with `present` false and an
// empty text, so a first entry can be written from it.
int ReadSettings(const char *path, SettingsBytes &file) {
    file.present = false;
    file.size = 0;
    file.bytes[0] = '\0';
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : errno;
    file.present = true;
    for (;;) {
        const ssize_t got = read(fd, file.bytes + file.size, sizeof file.bytes - 1 - file.size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            const int error = got < 0 ? errno : 0;
            close(fd);
            file.bytes[file.size] = '\0';
            return error;
        }
        file.size += static_cast<std::size_t>(got);
        // A full buffer counts as too large without another read, so a file of exactly 65535 bytes
        // is refused too. A cut text must not pass as whole, since it is later written back.
        if (file.size == sizeof file.bytes - 1) {
            close(fd);
            return EFBIG;
        }
    }
}

// Where KDE keeps the user's input settings, links followed.
bool SettingsPath(char (&path)[PATH_MAX]) {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    char named[PATH_MAX];
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and HOME is used.
    if (config && config[0] == '/')
        std::snprintf(named, sizeof named, "%s/kcminputrc", config);
    else if (home && *home)
        std::snprintf(named, sizeof named, "%s/.config/kcminputrc", home);
    else
        return false;
    PathBuffer target;
    // With links resolved here, a later replacement or unlink acts on the file itself and not on a
    // link to it.
    if (FollowLinks(named, target) != 0)
        return false;
    std::snprintf(path, sizeof path, "%s", target.text);
    return true;
}

const char *UserName() {
    const passwd *user = getpwuid(getuid());
    return user ? user->pw_name : "?";
}

bool Near(const double (&a)[6], const double (&b)[6]) {
    // KWin keeps single precision.
    for (int i = 0; i < 6; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-5 * (1 + std::fabs(b[i])))
            return false;
    return true;
}

// The property set, and read back the same; false where it is not.
bool SetProperty(const KernelPanel &panel, const double (&matrix)[6]) {
    char object[128], busctl[256];
    double held[6];
    KWinMatrixForm form;
    // The property is read before it is set, because its current form decides which words busctl
    // must be given.
    if (!KWinObjectOfPanel(panel, object, sizeof object) ||
        !KWinMatrixProperty(object, "calibrationMatrix", held, &form) ||
        !SystemProgram("busctl", busctl, sizeof busctl))
        return false;
    static char words[KWinMatrixWordsMost][KWinMatrixTextSize];
    const int count = KWinMatrixWords(form, matrix, words);
    // "--": a negative number is no option.
    const char *arguments[9 + KWinMatrixWordsMost] = {"busctl",
                                                      "--user",
                                                      "--",
                                                      "set-property",
                                                      "org.kde.KWin",
                                                      object,
                                                      KWinDeviceInterface,
                                                      "calibrationMatrix"};
    for (int i = 0; i < count; ++i)
        arguments[8 + i] = words[i];
    arguments[8 + count] = nullptr;
    char out[256];
    // That busctl ran is not enough: the value is read again and compared, so a matrix KWin
    // ignored counts as failure.
    return Output(busctl, arguments, out, sizeof out) &&
           KWinMatrixProperty(object, "calibrationMatrix", held, nullptr) && Near(held, matrix);
}

// The file with the entry `value` (nullptr: none), whole or not at all.
int WriteEntry(const SettingsBytes &from, const char *value, SettingsBytes &to) {
    char *text = nullptr;
    std::size_t length = 0;
    if (!KdeEntryReplaced(from.bytes, from.size, changed.group, Key, value, text, length))
        return ENOMEM;
    // Checked before writing, so that no file is left on disk that `to` could not hold for the
    // later comparison.
    if (length >= sizeof to.bytes) {
        std::free(text);
        return EFBIG;
    }
    const int error = ReplaceFileAtomically(changed.path, text, length);
    if (!error) {
        to.present = true;
        to.size = length;
        std::memcpy(to.bytes, text, length);
        to.bytes[length] = '\0';
    }
    std::free(text);
    return error;
}

} // namespace

bool KWinSavedMatrix(const KernelPanel &panel, char *path, std::size_t pathSize, char *value,
                     std::size_t size) {
    char group[KdeGroupSize], settings[PATH_MAX];
    if (!KWinDeviceGroup(panel.vendor, panel.product, panel.name, group) ||
        !SettingsPath(settings) || ReadSettings(settings, now) != 0 ||
        !KdeEntry(now.bytes, group, Key, value, size))
        return false;
    std::snprintf(path, pathSize, "%s %s", settings, group);
    return true;
}

bool PutCalibrationInKWin(const KernelPanel &panel, const double (&matrix)[6], char *said,
                          std::size_t size) {
    // Clears both flags, so the early returns below leave nothing to put back. It also drops the
    // record of an earlier change that was neither kept nor put back.
    std::memset(&changed, 0, sizeof changed);
    const Printable name = PrintableText(panel.name);
    if (geteuid() == 0) {
        std::snprintf(said, size,
                      _("KDE's touch settings are the session's user's, and are not changed as "
                        "root"));
        return false;
    }
    char object[128];
    if (!KWinObjectOfPanel(panel, object, sizeof object) ||
        !KWinMatrixProperty(object, "calibrationMatrix", changed.before, nullptr)) {
        std::snprintf(said, size, _("KWin does not answer for '%s' over D-Bus"), name.text);
        return false;
    }
    if (!KWinDeviceGroup(panel.vendor, panel.product, panel.name, changed.group) ||
        !SettingsPath(changed.path)) {
        std::snprintf(said, size, _("KDE's settings cannot name '%s', or have no folder here"),
                      name.text);
        return false;
    }
    // The file is read before KWin is touched, so an unreadable one ends the call with nothing
    // changed.
    if (int error = ReadSettings(changed.path, changed.previous)) {
        std::snprintf(said, size, _("cannot read %s: %s"), PrintableText(changed.path).text,
                      std::strerror(error));
        return false;
    }
    changed.hadEntry =
        KdeEntry(changed.previous.bytes, changed.group, Key, changed.entry, sizeof changed.entry);
    changed.panel = panel;
    // Set before the attempt: KWin may take the matrix and only the reading back fail, and the old
    // one must then be put back too.
    changed.property = true;
    if (!SetProperty(panel, matrix)) {
        char back[512];
        PutKWinCalibrationBack(back, sizeof back);
        std::snprintf(said, size, _("KWin did not take the calibration matrix for '%s'%s%s"),
                      name.text, back[0] ? "; " : "", back);
        return false;
    }
    char value[KWinMatrixTextSize];
    KWinMatrixText(matrix, value);
    if (int error = WriteEntry(changed.previous, value, changed.written)) {
        char back[512];
        // `file` is still false here, so only the property is undone. `back` stays empty if that
        // works, and the message then ends with the error.
        PutKWinCalibrationBack(back, sizeof back);
        std::snprintf(said, size, _("cannot write %s: %s%s%s"), PrintableText(changed.path).text,
                      std::strerror(error), back[0] ? "; " : "", back);
        return false;
    }
    changed.file = true;
    std::snprintf(said, size,
                  _("set KDE's touch settings of user %s: KWin's calibration matrix of '%s', and "
                    "%s in %s"),
                  PrintableText(UserName()).text, name.text, Key, PrintableText(changed.path).text);
    return true;
}

bool PutKWinCalibrationBack(char *said, std::size_t size) {
    said[0] = '\0';
    bool ok = true;
    // The property first: a KWin that saves what it is given saves it
    // before the file is put back over it.
    if (changed.property && !SetProperty(changed.panel, changed.before)) {
        // The file is still put back after this failure. Its message is added to this one, and
        // `ok` keeps the result false.
        std::snprintf(said, size, _("KWin did not take back its calibration matrix for '%s'"),
                      PrintableText(changed.panel.name).text);
        ok = false;
    }
    // Cleared even after a failure, as is `file` below, so a second call does not try again.
    changed.property = false;
    if (!changed.file)
        return ok;
    changed.file = false;
    int error = ReadSettings(changed.path, now);
    const bool untouched = !error && now.present && now.size == changed.written.size &&
                           std::memcmp(now.bytes, changed.written.bytes, now.size) == 0;
    // The file did not exist before and holds just what was written here, so it is removed rather
    // than left empty.
    if (!error && untouched && !changed.previous.present)
        error = unlink(changed.path) == 0 ? 0 : errno;
    else if (!error && untouched)
        error = ReplaceFileAtomically(changed.path, changed.previous.bytes, changed.previous.size);
    else if (!error)
        error = WriteEntry(now, changed.hadEntry ? changed.entry : nullptr, changed.written);
    if (error) {
        const std::size_t used = std::strlen(said);
        std::snprintf(said + used, size - used, _("%scannot put %s back in %s: %s"),
                      used ? "; " : "", Key, PrintableText(changed.path).text,
                      std::strerror(error));
        return false;
    }
    const std::size_t used = std::strlen(said);
    std::snprintf(said + used, size - used, _("%sput KDE's touch settings of user %s back"),
                  used ? "; " : "", PrintableText(UserName()).text);
    return ok;
}

void KeepKWinCalibration() {
    // With both flags clear, a later PutKWinCalibrationBack does nothing and returns true.
    changed.property = false;
    changed.file = false;
}
