#include "KeepingCheck.h"

#include "CompositorMatrix.h"
#include "EndingScreen.h"
#include "MatrixGuard.h"
#include "RootConversation.h"
#include "WatcherAutostart.h"
#include "check/TouchCheck.h"
#include "confirm/CompositorOverride.h"
#include "job/Messages.h"
#include "mapping/LibinputMatrixText.h"
#include "udev/KernelPanels.h"

#include <cstdio>
#include <cstring>

namespace {

// What a compositor of this session sets of its own, where the check's touch
// missed under it.
void CompositorsOwn(const CalibData &data, char *text, std::size_t size) {
    text[0] = '\0';
    char rule[LibinputMatrixSize];
    if (!RuleMatrixText(data, rule))
        return;
    // By its name: plugged in again, as the user may have, it has another
    // node.
    KernelPanels list{};
    if (ListKernelPanels(list))
        for (int i = 0; i < list.count && !text[0]; ++i)
            if (std::strcmp(list.panels[i].name, run.panel.name) == 0)
                CompositorOverride(list.panels[i], rule, text, size);
    FreeKernelPanels(list);
}

} // namespace

[[noreturn]] void Check(const ZelcalOptions &options, const CalibData &written, bool replug) {
    CheckSetup setup{};
    setup.area = run.monitor.place.area;
    CheckTargets(setup.area, *run.profile, setup.targets);
    setup.seconds = options.apply.checkSeconds;
    setup.panel = run.options.udev ? -1 : run.panel.id;
    setup.replugExpected = replug;
    setup.notice = replug ? ReplugWords : nullptr;
    const CheckOutcome outcome = RunTouchCheck(run.d, setup);
    char answer[8192];
    char why[256];
    OutcomeText(outcome, why, sizeof why);
    if (outcome.kind != CheckOutcome::Kept) {
        char own[1024] = "";
        if (run.options.udev && outcome.kind == CheckOutcome::Missed)
            CompositorsOwn(written, own, sizeof own);
        const char *said = Asked(StepKind::Refuse, answer, sizeof answer);
        Stop(Back, "put the previous calibration back: %s%s%s%s%s", why, own[0] ? "; " : "", own,
             said[0] ? "; " : "", said);
    }
    const char *said = Asked(StepKind::Keep, answer, sizeof answer);
    // The panel's matrix is the kept calibration's now, whatever follows.
    run.matrixChanged = false;
    ReleaseMatrixGuard(run.guard);
    KeepCompositorMatrix();
    std::printf("%s: kept the new calibration: %s; %s\n", Me, why, said);
    if (options.autostart && run.options.udev) {
        std::printf("%s: under a Wayland compositor the rule itself keeps the calibration applied; "
                    "no watcher is started\n",
                    Me);
    } else if (options.autostart) {
        char path[4096];
        if (int error = WriteWatcherAutostart(run.options, path, sizeof path))
            Stop(Kept, "kept the new calibration, but cannot write %s: %s", path,
                 std::strerror(error));
        std::printf("%s: zelcal-apply --watch starts with every session: %s\n", Me, path);
    }
    std::fflush(stdout);
    char kept[8192];
    std::snprintf(kept, sizeof kept, "%s; %s", why, said);
    ShowEnding(run.d, run.area, Kept, kept, 5);
    End(Applied);
}
