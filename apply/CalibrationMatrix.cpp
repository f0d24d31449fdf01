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
    double spanx = double(r.maxx) - r.minx;
    double spany = double(r.maxy) - r.miny;
    return TransformationMatrix{{(profile.PanelXmax + 1) / spanx, 0, -r.minx / spanx, //
                                 0, (profile.PanelYmax + 1) / spany, -r.miny / spany, //
                                 0, 0, 1}};
}

TransformationMatrix IdentityMatrix() {
    return {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}
