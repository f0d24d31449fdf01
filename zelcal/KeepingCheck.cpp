#include "KeepingCheck.h"

#include "CalibrationRun.h"
#include "CompositorMatrix.h"
#include "EndingScreen.h"
#include "MatrixGuard.h"
#include "RootConversation.h"
#include "WatcherAutostart.h"
#include "check/TouchCheck.h"
#include "confirm/CompositorOverride.h"
#include "confirm/KWinCalibration.h"
#include "fit/PanelAxes.h"
#include "job/GuardProcess.h"
#include "job/Messages.h"
#include "job/SessionCompositor.h"
#include "mapping/LibinputMatrixText.h"
#include "mapping/PanelMapping.h"
#include "text/Translation.h"
#include "udev/KernelPanels.h"

#include <cstdio>
#include <cstring>

namespace {

// The matrix libinput is given for the calibration `data`, as the rule has it.
TransformationMatrix RuleMatrixOf(const Calibration &calibration) {
    return RuleMatrix(calibration.matrix, OrientationMatrix(run.monitor.rotation),
                      SessionCompositor(run.d));
}

// What a compositor of this session sets of its own, where the check's touch
// missed under it.
void CompositorsOwn(const Calibration &calibration, char *text, std::size_t size) {
    text[0] = '\0';
    const TransformationMatrix matrix = RuleMatrixOf(calibration);
    char rule[LibinputMatrixSize];
    if (!FormatLibinputMatrix(matrix, rule))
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

// On KDE, KWin's own matrix stands over the rule's, from the user's
// settings too: the calibration goes there as well, for the check and, kept,
// for good. `said` is empty elsewhere. True where KDE's settings changed.
bool PutInKWin(const Calibration &calibration, char *said, std::size_t size) {
    said[0] = '\0';
    if (!run.options.udev || SessionCompositor(run.d) != Compositor::KWin)
        return false;
    const TransformationMatrix matrix = RuleMatrixOf(calibration);
    const double six[6] = {matrix.m[0], matrix.m[1], matrix.m[2],
                           matrix.m[3], matrix.m[4], matrix.m[5]};
    // The kernel's device, by the node it was found at, else by its name:
    // added again for the rule, it may have another.
    KernelPanels list{};
    KernelPanel panel{};
    bool found = false;
    if (ListKernelPanels(list)) {
        for (int i = 0; i < list.count && !found; ++i)
            if ((found = std::strcmp(list.panels[i].node, run.panel.node) == 0))
                panel = list.panels[i];
        for (int i = 0; i < list.count && !found; ++i)
            if ((found = std::strcmp(list.panels[i].name, run.panel.name) == 0))
                panel = list.panels[i];
    }
    FreeKernelPanels(list);
    char why[1024];
    std::snprintf(why, sizeof why, "%s", _("the panel is not plugged in"));
    if (!found || !PutCalibrationInKWin(panel, six, why, sizeof why)) {
        std::snprintf(said, size, _("KDE's touch settings left as they were: %s"), why);
        return false;
    }
    std::snprintf(said, size, "%s", why);
    return true;
}

// zelcal went before the check ended: KDE's settings as they were.
void PutKWinBackOnItsEnd(bool released, const void *) {
    char said[2048];
    if (!released)
        PutKWinCalibrationBack(said, sizeof said);
}

} // namespace

void Check(const ZelcalOptions &options, const Calibration &calibration, bool replug) {
    CheckSetup setup{};
    setup.area = run.monitor.place.area;
    CheckTargets(setup.area, setup.targets);
    setup.seconds = options.apply.checkSeconds;
    setup.panel = run.options.udev ? -1 : run.panel.id;
    setup.replugExpected = replug;
    setup.notice = replug ? _(ReplugWords) : nullptr;
    char kwin[2048];
    const bool kwinChanged = PutInKWin(calibration, kwin, sizeof kwin);
    // A guard of its own, made after the change, which it knows of: a zelcal
    // killed outright during the check leaves KDE's settings as they were.
    if (kwinChanged)
        run.kwinGuard = StartGuard(run.lock, PutKWinBackOnItsEnd, nullptr);
    const CheckOutcome outcome = RunTouchCheck(run.d, setup);
    char answer[8192];
    char why[256];
    OutcomeText(outcome, why, sizeof why);
    if (outcome.kind != CheckOutcome::Kept) {
        char own[1024] = "";
        if (run.options.udev && outcome.kind == CheckOutcome::Missed)
            CompositorsOwn(calibration, own, sizeof own);
        const char *said = Asked(StepKind::Refuse, answer, sizeof answer);
        char advice[1024];
        EndOrTryAgain(own[0] ? CompositorOwnWords(own, advice, sizeof advice)
                             : CheckEndingWords(outcome.kind),
                      _("put the previous calibration back: %s%s%s%s%s"), why, own[0] ? "; " : "",
                      own, said[0] ? "; " : "", said);
        return;
    }
    // The root part keeps only what the panel itself reported at the
    // crosses; where it did not, it has put the previous calibration back.
    const char *said = "";
    if (!Tried(StepKind::Keep, answer, sizeof answer, said)) {
        char refused[8192];
        std::snprintf(refused, sizeof refused, "%s", said);
        const char *back = Asked(StepKind::Refuse, answer, sizeof answer);
        EndOrTryAgain(UnwitnessedWords(), "%s%s%s", refused, back[0] ? "; " : "", back);
        return;
    }
    KeepKWinCalibration();
    ReleaseGuard(run.kwinGuard);
    // The panel's matrix is the kept calibration's now, whatever follows.
    run.matrixChanged = false;
    ReleaseMatrixGuard(run.guard);
    KeepCompositorMatrix();
    const char *lay = run.profile->wholeMap ? AxesWords(AxesOf(calibration.matrix)) : "";
    std::printf(_("%s: kept the new calibration: %s%s%s; %s%s%s\n"), Me, why, lay[0] ? "; " : "",
                lay, said, kwin[0] ? "; " : "", kwin);
    if (options.autostart && run.options.udev) {
        std::printf(
            _("%s: under a Wayland compositor the rule itself keeps the calibration applied; "
              "no watcher is started\n"),
            Me);
    } else if (options.autostart) {
        char path[4096];
        if (int error = WriteWatcherAutostart(run.options, path, sizeof path))
            Stop(Kept, _("kept the new calibration, but cannot write %s: %s"), path,
                 std::strerror(error));
        std::printf(_("%s: zelcal-apply --watch starts with every session: %s\n"), Me, path);
    }
    std::fflush(stdout);
    // A panel that lay otherwise than its screen is worth a word: the next
    // one like it is known for what it is.
    char kept[1024];
    AsSentence(lay, kept, sizeof kept);
    std::snprintf(kept + std::strlen(kept), sizeof kept - std::strlen(kept), "%s%s",
                  lay[0] ? _(" The new calibration puts that right. ") : "",
                  _("Touches now land where you touch."));
    ShowEnding(run.d, run.area, {_(Kept), kept, "", nullptr}, 5);
    End(Applied);
}
