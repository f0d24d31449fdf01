/*
 * Sets the panel's matrix in sway while zelcal runs, then either puts back what sway had or leaves
 * the new one. It turns on one static record: NoteCompositorMatrix fills it, ReplugFor changes
 * sway's matrix under a guard, and PutCompositorMatrixBack or KeepCompositorMatrix settles the
 * change. Until a note has succeeded, ReplugFor goes by the step's answer alone. The panel,
 * monitor and display are read from `run`, which has to hold them first.
 */
#include "CompositorMatrix.h"

#include "RunState.h"
#include "confirm/CompositorSettings.h"
#include "confirm/SwaySession.h"
#include "job/GuardProcess.h"
#include "job/Messages.h"
#include "job/SessionCompositor.h"
#include "mapping/CompositorTurn.h"
#include "mapping/PanelMapping.h"
#include "text/Translation.h"
#include "udev/KernelPanels.h"
#include "udev/PanelAddedAgain.h"

#include <cmath>
#include <cstdio>
#include <cstring>

const char *const ReplugWords = gettext_noop(
    "Unplug the touch panel and plug it in again, then touch the cross: the panel takes the new "
    "calibration only when it is plugged in.");

namespace {

struct CompositorMatrix {
    bool takesIt;    // the compositor takes the panel's matrix at run time
    bool changed;    // zelcal set one there
    bool replugSaid; // the user was told to plug the panel in again
    // -1 until ReplugFor starts the guard, which then serves every later change in the run.
    int guard;
    char identifier[256];
    char previous[LibinputMatrixSize];
};
CompositorMatrix compositor{false, false, false, -1, "", ""};

// Compares with a tolerance, since both sides have been through decimal text: 1.00004 and 1 count
// as the same, 1.0002 and 1 do not.
bool Same(const double (&a)[6], const double (&b)[6]) {
    for (int i = 0; i < 6; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-4)
            return false;
    return true;
}

// The matrix udev gives the panel, which libinput took when it was added:
// the identity where none.
bool UdevMatrix(double (&matrix)[6]) {
    const double identity[6] = {1, 0, 0, 0, 1, 0};
    // `matrix` is a reference to an array, so sizeof covers all six numbers, not a pointer.
    std::memcpy(matrix, identity, sizeof matrix);
    KernelPanels list{};
    if (!ListKernelPanels(list))
        return false;
    bool found = false;
    for (int i = 0; i < list.count && !found; ++i) {
        if (std::strcmp(list.panels[i].node, run.panel.node) != 0)
            continue;
        found = true;
        char value[256];
        MatrixInDatabase(list.panels[i], value, sizeof value);
        // An empty value leaves the identity standing and the panel found; text that is not six
        // numbers makes it not found, so nothing is compared with it.
        if (value[0] && !SixNumbers(value, matrix))
            found = false;
    }
    FreeKernelPanels(list);
    return found;
}

// zelcal went before it ended: what sway had, set back.
void SetPreviousBack(bool released, const void *data) {
    if (released)
        return;
    const CompositorMatrix &noted = *static_cast<const CompositorMatrix *>(data);
    SetSwaysMatrix(noted.identifier, noted.previous);
}

} // namespace

bool RuleMatrixText(const Calibration &calibration, char (&text)[LibinputMatrixSize]) {
    const TransformationMatrix matrix = RuleMatrix(
        calibration.matrix, OrientationMatrix(run.monitor.rotation), SessionCompositor(run.d));
    return FormatLibinputMatrix(matrix, text);
}

void NoteCompositorMatrix(const Calibration &confirmedCalibration) {
    if (!run.options.udev)
        return;
    SwayTouchInput input;
    if (!SwaysTouchInput(run.panel.name, input) || !input.hasMatrix)
        return;
    // libinput's matrix text has only the first two rows; the last is 0 0 1.
    const TransformationMatrix had{{input.matrix[0], input.matrix[1], input.matrix[2],
                                    input.matrix[3], input.matrix[4], input.matrix[5], 0, 0, 1}};
    char confirmed[LibinputMatrixSize];
    double udev[6], ruled[6];
    const bool udevs = UdevMatrix(udev) && Same(udev, input.matrix);
    // The rule's matrix is taken through its text and back, so that it carries the same rounding
    // as the one written in the rule.
    const bool confirmeds = RuleMatrixText(confirmedCalibration, confirmed) &&
                            SixNumbers(confirmed, ruled) && Same(ruled, input.matrix);
    // `previous` has to be written before takesIt is set: it is what the guard and
    // PutCompositorMatrixBack restore.
    if (!FormatLibinputMatrix(had, compositor.previous) || !(udevs || confirmeds))
        return;
    std::snprintf(compositor.identifier, sizeof compositor.identifier, "%s", input.identifier);
    compositor.takesIt = true;
}

bool ReplugFor(const char *answer, const Calibration &calibration) {
    char matrix[LibinputMatrixSize];
    if (compositor.takesIt && RuleMatrixText(calibration, matrix)) {
        // Guarded before it is changed: a kill in between puts back what
        // was there, which changes nothing.
        if (compositor.guard < 0)
            compositor.guard = StartGuard(run.lock, SetPreviousBack, &compositor);
        // Where sway refuses the matrix, the step's answer decides below, and `changed` keeps what
        // an earlier call made of it.
        if (SetSwaysMatrix(compositor.identifier, matrix)) {
            compositor.changed = true;
            return false;
        }
    }
    const bool replug = std::strcmp(answer, "1") == 0;
    if (replug && !compositor.replugSaid) {
        std::printf(_("%s: no udev daemon runs to take the rule now: unplug the panel and plug it "
                      "in again\n"),
                    Me);
        compositor.replugSaid = true;
    }
    std::fflush(stdout);
    return replug;
}

bool PutCompositorMatrixBack(char *problem, std::size_t size) {
    problem[0] = '\0';
    bool back = true;
    if (compositor.changed && !SetSwaysMatrix(compositor.identifier, compositor.previous)) {
        std::snprintf(problem, size,
                      _("sway did not take the panel's previous calibration_matrix (%s) back"),
                      compositor.previous);
        back = false;
    }
    // Cleared so that a second call sets nothing again. The guard is let go only after the attempt
    // above, so a kill during it still finds the guard in place.
    compositor.changed = false;
    // Put back here, or nothing to put back: the guard has nothing to do.
    ReleaseGuard(compositor.guard);
    return back;
}

void KeepCompositorMatrix() {
    // With this cleared, a later PutCompositorMatrixBack leaves sway's matrix alone and returns
    // true.
    compositor.changed = false;
    ReleaseGuard(compositor.guard);
}
