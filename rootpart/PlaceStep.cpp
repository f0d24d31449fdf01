#include "PlaceStep.h"

#include "RootSession.h"

#include <cmath>
#include <cstdio>

namespace {

// Whether the nine numbers are libinput's matrix as udev gives it: its six,
// or the identity where udev gives none. The X server holds them in single
// precision.
bool UdevsOwn(const float (&matrix)[9], const char *udev) {
    double six[6] = {1, 0, 0, 0, 1, 0};
    if (*udev && std::sscanf(udev, "%lf %lf %lf %lf %lf %lf", &six[0], &six[1], &six[2], &six[3],
                             &six[4], &six[5]) != 6)
        return false;
    const double wanted[9] = {six[0], six[1], six[2], six[3], six[4], six[5], 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        if (std::fabs(matrix[i] - wanted[i]) > 1e-5 * (1 + std::fabs(wanted[i])))
            return false;
    return true;
}

} // namespace

bool Place(const Step &step) {
    if (step.area.width < ShortestAreaSide || step.area.height < ShortestAreaSide) {
        Answer("fail a calibration area of %dx%d is smaller than a touch panel's can be (%d pixels "
               "at the least each way)",
               step.area.width, step.area.height, ShortestAreaSide);
        return false;
    }
    if (step.hasLibinput && session.known &&
        !UdevsOwn(step.libinput, session.kernel.libinputMatrix)) {
        Answer("fail the matrix of libinput's own that the X server's driver applies is not the "
               "one udev gives the panel (%s): remove the one set elsewhere first",
               session.kernel.libinputMatrix[0] ? session.kernel.libinputMatrix : "none");
        return false;
    }
    session.place = step;
    Answer("ok");
    return true;
}
