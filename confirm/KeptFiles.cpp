/*
 * Writes the file that brings a calibration back after a restart, and removes the files other
 * programs keep for the same panel. KeepRuleNow is the udev way from end to end: WriteKeptRule,
 * TakeOthersOutOfEffect, then the panel added again, all told in one line. For X,
 * WriteKeptConfiguration writes the file and does no more. TakeOthersOutOfEffect compares the
 * others with the program's own kept file on disk, so that file has to be written first.
 */
#include "KeptFiles.h"

#include "apply/XorgConfigText.h"
#include "calib/AtomicFileReplace.h"
#include "calib/LinkFollowing.h"
#include "job/Messages.h"
#include "state/CheckLock.h"
#include "state/DataFileBytes.h"
#include "state/StateFolder.h"
#include "text/Translation.h"
#include "udev/PanelAddedAgain.h"
#include "udev/UdevRule.h"
#include "udev/UdevRuleText.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ZELCAL_XORG_CONF_DIR
#error "ZELCAL_XORG_CONF_DIR must name the folder of the X server's configuration"
#endif

namespace {

// Makes the last folder only; where its parent is missing, mkdir's ENOENT is returned. A folder
// already there is no error.
int MakeFolderOf(const char *path) {
    const PathBuffer folder = DirectoryOf(path);
    if (mkdir(folder.text, 0755) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

bool SamePanel(Stack stack, const FileBytes &a, const FileBytes &b) {
    if (!a.present || !b.present)
        return false;
    return stack == Stack::X ? SameXorgConfigMatch(a.bytes, a.size, b.bytes, b.size)
                             : SameUdevRuleMatch(a.bytes, a.size, b.bytes, b.size);
}

// Appends a clause to the line being said.
__attribute__((format(printf, 3, 4))) void Add(char *said, std::size_t size, const char *format,
                                               ...) {
    // Works on what `said` holds already, so the caller must have ended it with a NUL. A clause
    // with no room even for "; " is left out whole; a longer one is cut at the buffer's end.
    const std::size_t used = std::strlen(said);
    if (used + 2 >= size)
        return;
    if (used)
        std::snprintf(said + used, size - used, "; ");
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(said + std::strlen(said), size - std::strlen(said), format, arguments);
    va_end(arguments);
}

} // namespace

const char *KeptPathOf(const PanelProfile &profile, Stack stack, char *path, std::size_t size) {
    if (stack == Stack::X)
        std::snprintf(path, size, "%s/99-%s.conf", ZELCAL_XORG_CONF_DIR, profile.programName);
    else
        std::snprintf(path, size, "%s", RulePathOf(profile).text);
    return path;
}

int WriteKeptConfiguration(const PanelProfile &profile, const char *text, std::size_t length) {
    char kept[PATH_MAX];
    KeptPathOf(profile, Stack::X, kept, sizeof kept);
    PathBuffer unsafe;
    // Asked before the folder is made or the file written, so that an error here leaves both
    // undone.
    if (int error = FolderOnlyRootChanges(kept, unsafe))
        return error;
    if (int error = MakeFolderOf(kept))
        return error;
    return ReplaceFileAtomically(kept, text, length);
}

int WriteKeptRule(const ApplyOptions &options, const UdevPlan &plan) {
    if (int error = InstallUdevRule(plan, RulePathOf(*options.profile).text))
        return error;
    // Only after the new rule is in /etc: had that failed, the rules in /run would still be there.
    // Either name may be absent, hence ENOENT is no error.
    for (const PathBuffer &run :
         {RunRulePathOf(*options.profile), FormerRunRulePathOf(*options.profile)})
        if (unlink(run.text) != 0 && errno != ENOENT)
            return errno;
    return 0;
}

bool TakeOthersOutOfEffect(const PanelProfile &profile, Stack stack, char *said, std::size_t size) {
    said[0] = '\0';
    char path[PATH_MAX];
    FileBytes ours, theirs;
    // Without a file of its own there is no panel to compare with, so nothing is removed and that
    // counts as success.
    if (ReadDataFileBytes(KeptPathOf(profile, stack, path, sizeof path), ours) != 0)
        return true;
    bool whole = true;
    for (const PanelProfile *other : CalibrationKinds) {
        // Compared by address: `profile` must be the very object CalibrationKinds points to, as a
        // copy would pass for another program and have its own file removed. Past this test,
        // `path` holds the other program's file, which the messages below name.
        if (other == &profile ||
            ReadDataFileBytes(KeptPathOf(*other, stack, path, sizeof path), theirs) != 0 ||
            !SamePanel(stack, ours, theirs))
            continue;
        // Its records are changed only by whoever holds its lock.
        const int lock = LockCalibration(other->programName);
        if (lock < 0) {
            Add(said, size, _("left %s, which is for the same panel: a check of %s runs"), path,
                other->programName);
            whole = false;
            continue;
        }
        if (unlink(path) != 0) {
            Add(said, size, _("could not remove %s, which is for the same panel: %s"), path,
                std::strerror(errno));
            whole = false;
        } else {
            // Forgotten only once the file is gone, and with the other program's lock still held;
            // where unlink failed, both the file and the record stay.
            ForgetConfirmedData(other->programName);
            Add(said, size, _("removed %s, %s's for the same panel"), path, other->programName);
        }
        close(lock);
    }
    return whole;
}

bool KeepRuleNow(const ApplyOptions &options, UdevPlan &plan, const char *said) {
    const PathBuffer rule = RulePathOf(*options.profile);
    if (int error = WriteKeptRule(options, plan)) {
        Say(_("cannot write %s: %s"), rule.text, std::strerror(error));
        FreeUdevPlan(plan);
        return false;
    }
    char others[2048];
    TakeOthersOutOfEffect(*options.profile, Stack::Udev, others, sizeof others);
    char done[12288];
    std::snprintf(done, sizeof done, _("%swrote %s%s%s"), said, rule.text, others[0] ? " (" : "",
                  others);
    // The brackets appear only around something: "wrote R (removed P, Q's for the same panel)", or
    // just "wrote R".
    if (others[0])
        std::snprintf(done + std::strlen(done), sizeof done - std::strlen(done), ")");
    const bool took = SayRuleEffect(*plan.panel, done, AddPanelAgain(*plan.panel, plan.matrix));
    if (options.verbose) {
        std::printf(_("%s: area: %s\n"), Me, plan.layout);
        std::printf(_("%s: libinput matrix %s\n"), Me, plan.matrix);
    }
    // Last, because the lines above still read the plan's panel, layout and matrix; the early
    // return above frees it for itself.
    FreeUdevPlan(plan);
    return took;
}
