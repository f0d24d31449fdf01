#include "PreviousFiles.h"

#include "KeptFiles.h"
#include "calib/AtomicFileReplace.h"
#include "job/CalibrationSource.h"
#include "state/DataFileBytes.h"
#include "state/StateFolder.h"
#include "text/PrintableText.h"
#include "text/Translation.h"
#include "udev/PanelAddedAgain.h"
#include "udev/UdevRule.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The record as it is, too large for the stack, and at file scope: a
// static within the function would bring in the C++ runtime's guard.
FileBytes recordNow;

// Appends a clause to the line being said.
void Add(char *said, std::size_t size, const char *format, const char *what, int error = 0) {
    const std::size_t used = std::strlen(said);
    char clause[8192];
    std::snprintf(clause, sizeof clause, format, what, error ? std::strerror(error) : "");
    std::snprintf(said + used, size - used, "%s%s", used ? "; " : "", clause);
}

// The file at `path` as `previous` has it: written whole, or removed where
// there was none; nothing where it is so already. 0 or an errno.
int FileAsBefore(const char *path, const FileBytes &previous) {
    FileBytes now;
    if (int error = ReadDataFileBytes(path, now))
        return error;
    if (SameBytes(now, previous))
        return 0;
    PathBuffer unsafe;
    if (int error = FolderOnlyRootChanges(path, unsafe))
        return error;
    if (previous.present)
        return ReplaceFileAtomically(path, previous.bytes, previous.size);
    return unlink(path) == 0 ? 0 : errno;
}

// The matrix a rule gives libinput, "" for a rule that gives none.
void MatrixOfRule(const FileBytes &rule, char *matrix, std::size_t size) {
    matrix[0] = '\0';
    if (!rule.present)
        return;
    static const char key[] = "ENV{LIBINPUT_CALIBRATION_MATRIX}=\"";
    const char *end = rule.bytes + rule.size;
    for (const char *at = rule.bytes; at + sizeof key - 1 <= end; ++at) {
        if (std::memcmp(at, key, sizeof key - 1) != 0)
            continue;
        const char *value = at + sizeof key - 1;
        const char *quote = static_cast<const char *>(std::memchr(value, '"', end - value));
        if (quote && static_cast<std::size_t>(quote - value) < size) {
            std::memcpy(matrix, value, quote - value);
            matrix[quote - value] = '\0';
        }
        return;
    }
}

// The panel added again, for libinput to take the previous rule now.
void AddAgain(const PendingCalibration &pending, const FileBytes &rule, char *said,
              std::size_t size) {
    KernelPanels list;
    const KernelPanel *panel = nullptr;
    if (ListKernelPanels(list))
        for (int i = 0; i < list.count; ++i)
            if (std::strcmp(list.panels[i].syspath, pending.device) == 0)
                panel = &list.panels[i];
    if (!panel) {
        Add(said, size, _("the panel takes the previous rule when it is next plugged in%s"), "");
        FreeKernelPanels(list);
        return;
    }
    char wanted[256];
    MatrixOfRule(rule, wanted, sizeof wanted);
    const RuleEffect effect = AddPanelAgain(*panel, wanted);
    char what[1200];
    std::snprintf(what, sizeof what, "'%s' (%s)", PrintableText(panel->name).text, panel->node);
    if (effect.kind == RuleEffect::Later)
        Add(said, size, _("%s takes it when next added: at the next plug or boot%s"), what);
    else if (effect.kind == RuleEffect::Now)
        Add(said, size, _("had %s added again, and libinput has the previous matrix now%s"), what);
    else
        Add(said, size, _("had %s added again, but udev gives it another matrix%s"), what);
    FreeKernelPanels(list);
}

} // namespace

bool PutPreviousFilesBack(const PanelProfile &profile, const PendingCalibration &pending,
                          char *said, std::size_t size) {
    said[0] = '\0';
    bool whole = true;
    // What keeps a calibration across a restart first: from then on, a
    // restart brings the previous one back, whatever happens next.
    char kept[PATH_MAX];
    KeptPathOf(profile, pending.stack, kept, sizeof kept);
    if (pending.stack == Stack::Udev) {
        for (const PathBuffer &run : {RunRulePathOf(profile), FormerRunRulePathOf(profile)})
            if (unlink(run.text) != 0 && errno != ENOENT) {
                Add(said, size, _("could not remove %s: %s"), run.text, errno);
                whole = false;
            }
    }
    if (int error = FileAsBefore(kept, pending.previousKept)) {
        Add(said, size, _("could not put %s back: %s"), kept, error);
        whole = false;
    }
    const PathBuffer data = DataFilePathOf(profile);
    if (int error = RestoreDataFile(data.text, pending.previousData, pending.newData)) {
        // Whoever changed it meanwhile (an administrator, a fleet's
        // configuration) has a calibration of their own there: it is theirs,
        // no touch confirmed it, and nothing applies it until one does; the
        // check is over all the same, and the next one may run.
        if (error == ESTALE) {
            Add(said, size,
                _("left %s as it is: it changed since the check began, and no touch confirmed "
                  "what it holds now%s"),
                data.text);
        } else {
            Add(said, size, _("could not put %s back: %s"), data.text, error);
            whole = false;
        }
    }
    // The record of the calibration confirmed as it was; in a record from
    // before that was kept, the previous data file was the one confirmed.
    // Left alone where it is so already.
    int error = 0;
    const FileBytes &wanted = pending.recordKnown ? pending.recorded : pending.previousData;
    const bool none = pending.recordKnown && !pending.recorded.present;
    FileBytes &now = recordNow;
    const int read = ReadConfirmedData(profile.programName, now);
    if (none && read != ENOENT) {
        if ((error = ForgetConfirmedData(profile.programName)) == ENOENT)
            error = 0;
    } else if (!none && (read != 0 || !SameBytes(now, wanted))) {
        error = WriteConfirmedData(profile.programName, wanted);
    }
    if (error) {
        Add(said, size, _("could not write the record of %s: %s"), profile.programName, error);
        whole = false;
    }
    if (pending.stack == Stack::Udev)
        AddAgain(pending, pending.previousKept, said, size);
    return whole;
}

bool ForgetPutBackCheck(const PanelProfile &profile, char *said, std::size_t size) {
    const int error = RemovePendingCalibration(profile.programName);
    if (error == 0 || error == ENOENT)
        return true;
    Add(said, size, _("could not remove the record of the check%s: %s"), "", error);
    return false;
}
