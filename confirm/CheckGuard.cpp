#include "CheckGuard.h"

#include "PreviousCalibration.h"
#include "RecordGuard.h"

#include <X11/Xlib.h>

namespace {

// The files and, on the display it can still open, the panel's matrix.
void PutBackWithDisplay(const PanelProfile &profile, const PendingCalibration &pending) {
    ApplyOptions options;
    options.profile = &profile;
    char said[4096];
    PutPreviousBack(XOpenDisplay(nullptr), options, pending, said, sizeof said);
}

} // namespace

int GuardCheck(const ApplyOptions &options, int lock) {
    return GuardRecords(*options.profile, lock, PutBackWithDisplay);
}
