#include "MatrixGuard.h"

#include "apply/TransformationProperty.h"
#include "job/GuardProcess.h"
#include "mapping/PanelMapping.h"

#include <X11/Xlib.h>

namespace {

// zelcal went before it ended: the matrix the panel had, or the driver's
// own where it had none.
void PutMatrixBack(bool released, const void *data) {
    if (released)
        return;
    const PanelIdentity &panel = *static_cast<const PanelIdentity *>(data);
    if (Display *d = XOpenDisplay(nullptr)) {
        const TransformationMatrix previous =
            panel.hasMatrix ? MatrixOfFloats(panel.matrix) : IdentityMatrix();
        SetTransformationMatrix(d, panel.id, previous);
        XSync(d, False);
        XCloseDisplay(d);
    }
}

} // namespace

int GuardMatrix(const PanelIdentity &panel, int sessionLock) {
    return StartGuard(sessionLock, PutMatrixBack, &panel);
}

void ReleaseMatrixGuard(int &guard) {
    ReleaseGuard(guard);
}
