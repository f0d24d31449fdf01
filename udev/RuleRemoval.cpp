#include "RuleRemoval.h"

#include "KernelPanelChoice.h"
#include "PanelAddedAgain.h"
#include "UdevApplication.h"
#include "job/Messages.h"
#include "text/PrintableText.h"
#include "text/Translation.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

void RemoveUdevRule(const ApplyOptions &options, bool standardOutputOpen) {
    const PathBuffer path = RulePathOf(*options.profile);
    const PathBuffer run = RunRulePathOf(*options.profile);
    const PathBuffer former = FormerRunRulePathOf(*options.profile);
    // Every one named, the rule of /run among them: a check that runs
    // then finds its rule gone, and keeps nothing.
    char rules[3 * PATH_MAX + 64] = "";
    bool removed = false;
    for (const PathBuffer &rule : {path, run, former}) {
        if (unlink(rule.text) == 0) {
            std::snprintf(rules + std::strlen(rules), sizeof rules - std::strlen(rules), "%s%s",
                          removed ? _(" and ") : "", rule.text);
            removed = true;
        } else if (errno != ENOENT) {
            Fail(_("cannot remove %s: %s"), rule.text, std::strerror(errno));
        }
    }
    char done[sizeof rules + 64];
    std::snprintf(done, sizeof done, _("removed %s"), rules);
    if (!removed) {
        std::printf(_("%s: there is no %s to remove\n"), Me, path.text);
        FinishStandardOutput(standardOutputOpen);
        std::exit(Applied);
    }
    // The panel is added again for libinput to drop the matrix now, where it
    // is here to be.
    KernelPanels list;
    ApplyProblem problem;
    bool byPort;
    const KernelPanel *panel = ChosenKernelPanel(list, options.device, byPort, problem);
    if (panel) {
        RuleEffect effect = AddPanelAgain(*panel, "");
        // Another rule's matrix, where one gives it, is no rule of ours.
        if (effect.kind == RuleEffect::Other)
            std::printf(_("%s: %s for '%s' (%s) and had it added again: libinput now has the "
                          "matrix \"%s\" that another rule gives it\n"),
                        Me, done, PrintableText(panel->name).text, panel->node,
                        PrintableText(effect.found).text);
        else if (effect.kind == RuleEffect::Later)
            std::printf(_("%s: %s; '%s' (%s) keeps its matrix until it is next added: at the next "
                          "plug or boot\n"),
                        Me, done, PrintableText(panel->name).text, panel->node);
        else
            SayRuleEffect(*panel, done, effect);
    } else {
        std::printf(_("%s: %s; no panel is here to take it now\n"), Me, done);
    }
    FreeKernelPanels(list);
    FinishStandardOutput(standardOutputOpen);
    std::exit(Applied);
}
