#include "CalibrationMatrix.h"

std::optional<TransformationMatrix> MatrixForCalibration(const PanelProfile &profile,
                                                         const CalibrationRange *range) {
    const CalibrationRange none{0, static_cast<int>(profile.PanelXmax), 0,
                                static_cast<int>(profile.PanelYmax)};
    const CalibrationRange &r = range ? *range : none;
    if (r.minx == r.maxx || r.miny == r.maxy)
        return std::nullopt;
    // With n = r / (max + 1) the normalised reading, the wanted position over
    // the screen's size is (r - low) / (high - low) = n * (max + 1) / (high -
    // low) - low / (high - low).
    // All in double: a value read from a file may be INT_MIN, whose negation
    // does not fit an int.
    double lowx = r.minx, lowy = r.miny;
    double spanx = r.maxx - lowx;
    double spany = r.maxy - lowy;
    return TransformationMatrix{{(profile.PanelXmax + 1) / spanx, 0, -lowx / spanx, //
                                 0, (profile.PanelYmax + 1) / spany, -lowy / spany, //
                                 0, 0, 1}};
}

TransformationMatrix IdentityMatrix() {
    return {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}
