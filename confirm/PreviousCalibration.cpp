/*
 * Undoes a calibration in a fixed order: the files, then the panel's matrix on X, then the record
 * of the check. That record goes only where all the files went back; otherwise it stays, and a
 * later run can try again.
 */
#include "PreviousCalibration.h"

#include "PreviousFiles.h"
#include "apply/TransformationProperty.h"
#include "apply/XErrorCatch.h"
#include "text/Translation.h"

#include <cstdio>
#include <cstring>

bool PutPreviousBack(Display *d, const ApplyOptions &options, const PendingCalibration &pending,
                     char *said, std::size_t size) {
    const bool whole = PutPreviousFilesBack(*options.profile, pending, said, size);
    if (pending.stack == Stack::X && d && pending.panel >= 0 && pending.hadMatrix) {
        TransformationMatrix previous;
        for (int i = 0; i < 9; ++i)
            previous.m[i] = pending.previousMatrix[i];
        // Clears errors left by earlier requests, so that one caught below is from setting this
        // matrix.
        ForgetXErrors();
        SetTransformationMatrix(d, pending.panel, previous);
        ApplyProblem problem;
        if (XErrorCaught(problem)) {
            const std::size_t used = std::strlen(said);
            std::snprintf(said + used, size - used,
                          _("%sthe panel's matrix could not be set back: %s"), used ? "; " : "",
                          problem.text);
        }
    }
    // Last: a check forgotten before its matrix was back could not be put
    // back again by the next run.
    return whole && ForgetPutBackCheck(*options.profile, said, size);
}
