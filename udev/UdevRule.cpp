/*
 * Turns a calibration into the text of a udev rule and puts it in place. ChosenKernelPanel finds
 * the panel or words the reason why none can be used, PlanRuleForPanel fills a UdevPlan with the
 * rule and its matrix, and InstallUdevRule writes the plan's text to a path. The plan owns its
 * device list and the rule's text until FreeUdevPlan, while its panel is a borrowed pointer, often
 * into that very list.
 */
#include "UdevRule.h"

#include "KernelPanelChoice.h"
#include "UdevRuleText.h"
#include "calib/AtomicFileReplace.h"
#include "text/PrintableText.h"
#include "text/Translation.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#ifndef ZELCAL_UDEV_RULES_DIR
#error "ZELCAL_UDEV_RULES_DIR must name the folder of udev rules zelcal-apply --udev writes"
#endif
#ifndef ZELCAL_UDEV_RUN_RULES_DIR
#error "ZELCAL_UDEV_RUN_RULES_DIR must name the folder of rules a reboot forgets"
#endif

namespace {

// `kind` goes between the program's name and the ending: for "zelcalpu", an empty one gives
// 99-zelcalpu.rules and ".unconfirmed" gives 99-zelcalpu.unconfirmed.rules.
PathBuffer RuleIn(const char *folder, const PanelProfile &profile, const char *kind) {
    PathBuffer path;
    std::snprintf(path.text, sizeof path.text, "%s/99-%s%s.rules", folder, profile.programName,
                  kind);
    return path;
}

} // namespace

// The panel returned lies inside `list`, so the list must outlive it, and freeing it is the
// caller's task even where the answer is null. `byPort` is set only once udev has answered.
const KernelPanel *ChosenKernelPanel(KernelPanels &list, const char *wanted, bool &byPort,
                                     ApplyProblem &problem) {
    if (!ListKernelPanels(list)) {
        Refuse(problem, _("cannot ask udev for the input devices"));
        return nullptr;
    }
    const KernelPanelChoice choice = ChooseKernelPanel(list, wanted);
    char candidates[4096];
    ListKernelCandidates(list, wanted, candidates, sizeof candidates);
    byPort = choice.byPort;
    // An index is also there for Cut and Indistinct, whose messages name the panel; only Chosen
    // hands it out.
    const KernelPanel *chosen = choice.index >= 0 ? &list.panels[choice.index] : nullptr;
    switch (choice.kind) {
    case KernelPanelChoice::Chosen:
        return chosen;
    case KernelPanelChoice::NoneFound:
        Refuse(problem, _("no touch panel is connected"));
        break;
    case KernelPanelChoice::Several:
        Refuse(problem,
               _("several devices could be meant, choose one with --device and its node: %s"),
               candidates);
        break;
    case KernelPanelChoice::NoSuchDevice:
        Refuse(problem, _("no touchscreen nor absolute pointer '%s'; there are: %s"),
               PrintableText(wanted).text, candidates);
        break;
    case KernelPanelChoice::Cut:
        Refuse(problem,
               _("the kernel's name of '%s' (%s) is too long to be read whole, and a rule for what "
                 "was read would never match it"),
               PrintableText(chosen->name).text, chosen->node);
        break;
    case KernelPanelChoice::Indistinct:
        Refuse(problem,
               _("'%s' (%s) and %s share their name, vendor, product, serial and port: no rule can "
                 "tell them apart"),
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

// RemoveUdevRule unlinks this path as well as the other two, so a rule under this name goes too.
PathBuffer FormerRunRulePathOf(const PanelProfile &profile) {
    return RuleIn(ZELCAL_UDEV_RUN_RULES_DIR, profile, ".unconfirmed");
}

bool PlanUdevRuleFor(const ApplyOptions &options, const Calibration &calibration,
                     const MappedMonitor &monitor, Compositor compositor, const char *layout,
                     UdevPlan &plan, ApplyProblem &problem) {
    bool byPort = false;
    // The list is kept in the plan because `plan.panel` will point into it. It stays there on
    // failure too, for FreeUdevPlan.
    const KernelPanel *panel = ChosenKernelPanel(plan.list, options.device, byPort, problem);
    return panel && PlanRuleForPanel(*panel, byPort, calibration, monitor, compositor, layout, plan,
                                     problem);
}

bool PlanRuleForPanel(const KernelPanel &panel, bool byPort, const Calibration &calibration,
                      const MappedMonitor &monitor, Compositor compositor, const char *layout,
                      UdevPlan &plan, ApplyProblem &problem) {
    // Only the address is kept: a caller that passes a panel of its own must keep it alive as long
    // as the plan is used.
    plan.panel = &panel;
    std::snprintf(plan.layout, sizeof plan.layout, "%s", layout);
    plan.area = monitor.place.area;
    // The monitor's turn goes in with the calibration, and the compositor decides how the two make
    // up the rule's matrix.
    const TransformationMatrix matrix =
        RuleMatrix(calibration.matrix, OrientationMatrix(monitor.rotation), compositor);
    // The stream allocates the buffer itself; `plan.rule` and `plan.length` can be relied on only
    // after fclose.
    std::FILE *text = open_memstream(&plan.rule, &plan.length);
    if (!text)
        return Refuse(problem, _("out of memory"));
    const UdevRuleFor ruleFor{plan.panel, calibration.source, plan.layout, monitor.place.area,
                              byPort,     compositor};
    const bool written = WriteUdevRule(text, ruleFor, matrix);
    // Closed before the result is looked at, so that a refused rule leaks no stream and its
    // partial text is left for FreeUdevPlan to free.
    std::fclose(text);
    if (!written)
        return Refuse(problem, _("the name, serial or port of '%s' cannot stand in a udev rule"),
                      PrintableText(plan.panel->name).text);
    FormatLibinputMatrix(matrix, plan.matrix);
    return true;
}

// The panel pointer is cleared since the list it may point into is gone. With everything reset, a
// second call does nothing, and a plan that failed halfway can be freed as well.
void FreeUdevPlan(UdevPlan &plan) {
    FreeKernelPanels(plan.list);
    std::free(plan.rule);
    plan.rule = nullptr;
    plan.panel = nullptr;
}

// Returns an errno value where a step on the folder fails, else what ReplaceFileAtomically gives.
int InstallUdevRule(const UdevPlan &plan, const char *path) {
    // udev reads /run/udev/rules.d, but makes it nowhere: on a stock Debian
    // it is not there until someone does. Made as udev's own folders are.
    const PathBuffer folder = DirectoryOf(path);
    PathBuffer unsafe;
    // Checked before anything is made or written, so that an error here leaves the disk as it was.
    if (int error = FolderOnlyRootChanges(path, unsafe))
        return error;
    // Makes the last folder only: where its parent is missing too, mkdir fails with ENOENT, and
    // that is returned.
    if (mkdir(folder.text, 0755) == 0) {
        // mkdir's mode is narrowed by the umask: under 077 the folder would come out as 0700. A
        // folder that was already there keeps its mode.
        if (chmod(folder.text, 0755) != 0)
            return errno;
    } else if (errno != EEXIST) {
        return errno;
    }
    return ReplaceFileAtomically(path, plan.rule, plan.length);
}
