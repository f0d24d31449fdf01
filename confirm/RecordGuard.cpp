#include "RecordGuard.h"

#include "job/GuardProcess.h"
#include "state/CheckLock.h"
#include "state/StateFolder.h"

namespace {

struct Guarded {
    const PanelProfile *profile;
    void (*putBack)(const PanelProfile &profile, const PendingCalibration &pending);
};

// Too large for the guard's stack, and at file scope: a static within the
// function would bring in the C++ runtime's guard.
PendingCalibration guarded;

// Released or not: whatever record of a check is left, once the caller's
// lock is free, goes back.
void PutBackLeft(bool, const void *data) {
    const Guarded &g = *static_cast<const Guarded *>(data);
    const int held = LockCalibration(g.profile->programName, true);
    if (held >= 0 && ReadPendingCalibration(g.profile->programName, guarded) == 0)
        g.putBack(*g.profile, guarded);
}

} // namespace

int GuardRecords(const PanelProfile &profile, int lock,
                 void (*putBack)(const PanelProfile &profile, const PendingCalibration &pending)) {
    const Guarded g{&profile, putBack};
    return StartGuard(lock, PutBackLeft, &g);
}
