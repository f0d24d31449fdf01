/*
 * Puts the X matrix a panel had back, either on the caller's own connection or from a guard
 * process that acts only where zelcal went without releasing it.
 */
#include "MatrixGuard.h"

#include "apply/TransformationProperty.h"
#include "job/GuardProcess.h"
#include "mapping/PanelMapping.h"

namespace {

// zelcal went before it ended.
void PutMatrixBack(bool released, const void *data) {
    if (released)
        return;
    if (Display *d = XOpenDisplay(nullptr)) {
        SetMatrixBack(d, *static_cast<const PanelIdentity *>(data));
        XCloseDisplay(d);
    }
}

} // namespace

void SetMatrixBack(Display *d, const PanelIdentity &panel) {
    SetTransformationMatrix(d, panel.id,
                            panel.hasMatrix ? MatrixOfFloats(panel.matrix) : IdentityMatrix());
    // Waits for the server to handle the request, so that RestoreMatrix can ask for its error
    // right after.
    XSync(d, False);
}

int GuardMatrix(const PanelIdentity &panel, int sessionLock) {
    return StartGuard(sessionLock, PutMatrixBack, &panel);
}

void ReleaseMatrixGuard(int &guard) {
    ReleaseGuard(guard);
}
