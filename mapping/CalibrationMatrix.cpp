/*
 * Builds and combines the 3x3 matrices, stored row by row, that carry a normalised touch position
 * from the panel to the screen. A position is a column vector, so in a product the right-hand
 * matrix acts first: orientation, then calibration, then placement within the whole screen. The
 * functions share no state, and the inverse and the six-number form take the last row to be 0 0 1.
 */
#include "CalibrationMatrix.h"

#include <X11/extensions/randr.h>
#include <cmath>
#include <cstdio>

// Maps the low end of the range to 0 and the high end to 1. With PanelXmax 4095 and x from 200 to
// 3900, the scale is 4096/3700 and the offset -200/3700, so a reading of 200 gives 0 and one of
// 3900 gives 1. If minx exceeds maxx the scale is negative, which flips the axis. Without a range,
// the panel's full extent is used.
std::optional<TransformationMatrix> MatrixForCalibration(const PanelProfile &profile,
                                                         const CalibrationRange *range) {
    const CalibrationRange none{0, static_cast<int>(profile.PanelXmax), 0,
                                static_cast<int>(profile.PanelYmax)};
    const CalibrationRange &r = range ? *range : none;
    // An empty span on either axis would divide by zero below.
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

TransformationMatrix MapMatrix(const MapNumbers &n) {
    return {{n[0], n[1], n[2], n[3], n[4], n[5], 0, 0, 1}};
}

// Drops the last row, so MapMatrix restores the same matrix only where that row is 0 0 1.
MapNumbers NumbersOf(const TransformationMatrix &matrix) {
    const double *m = matrix.m;
    return {m[0], m[1], m[2], m[3], m[4], m[5]};
}

TransformationMatrix IdentityMatrix() {
    return {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}

TransformationMatrix Multiply(const TransformationMatrix &a, const TransformationMatrix &b) {
    // Must start zeroed, as the loops add into it.
    TransformationMatrix product{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            for (int k = 0; k < 3; ++k)
                product.m[3 * row + column] += a.m[3 * row + k] * b.m[3 * k + column];
    return product;
}

TransformationMatrix OrientationMatrix(unsigned rotation) {
    // On normalised coordinates (s, t) of the panel, 0 to 1 across.
    TransformationMatrix turn = IdentityMatrix();
    // The low four bits hold the rotation. Anything but 90, 180 or 270 alone, including 0, leaves
    // the identity.
    switch (rotation & 0xf) {
    case RR_Rotate_90: // left: the panel's top edge is the monitor's right one
        // Sends (s, t) to (1 - t, s): the panel's corner (0, 0) lands at (1, 0), the top right.
        turn = {{0, -1, 1, 1, 0, 0, 0, 0, 1}};
        break;
    case RR_Rotate_180:
        turn = {{-1, 0, 1, 0, -1, 1, 0, 0, 1}};
        break;
    case RR_Rotate_270: // right
        turn = {{0, 1, 0, -1, 0, 1, 0, 0, 1}};
        break;
    default:
        break;
    }
    TransformationMatrix mirror = IdentityMatrix();
    if (rotation & RR_Reflect_X)
        mirror = Multiply({{-1, 0, 1, 0, 1, 0, 0, 0, 1}}, mirror);
    if (rotation & RR_Reflect_Y)
        mirror = Multiply({{1, 0, 0, 0, -1, 1, 0, 0, 1}}, mirror);
    // The turn comes first and the order matters: 90 degrees with a reflection in x gives (t, s),
    // whereas mirroring first would give (1 - t, 1 - s).
    return Multiply(mirror, turn);
}

TransformationMatrix PlacementMatrix(int x, int y, int width, int height, int screenWidth,
                                     int screenHeight) {
    // Doubles, since integer division would cut the fractions to 0. For 800x600+1024+0 on an
    // 1824x768 screen, x is scaled by 800/1824 and shifted by 1024/1824, so the right edge comes
    // out at 1.
    double W = screenWidth, H = screenHeight;
    return {{width / W, 0, x / W, 0, height / H, y / H, 0, 0, 1}};
}

TransformationMatrix ComposedMatrix(const TransformationMatrix &placement,
                                    const TransformationMatrix &calibration,
                                    const TransformationMatrix &orientation) {
    return Multiply(placement, Multiply(calibration, orientation));
}

// Inverts the upper 2x2 part, then passes the negated offsets through it: a scale of 2 with offset
// 0.5 becomes 0.5 with offset -0.25. A determinant of exactly 0 yields the identity, so a caller
// that must tell the difference asks Invertible.
TransformationMatrix Inverse(const TransformationMatrix &matrix) {
    const double *m = matrix.m;
    const double determinant = m[0] * m[4] - m[1] * m[3];
    if (determinant == 0)
        return IdentityMatrix();
    const double a = m[4] / determinant, b = -m[1] / determinant;
    const double d = -m[3] / determinant, e = m[0] / determinant;
    return {{a, b, -(a * m[2] + b * m[5]), d, e, -(d * m[2] + e * m[5]), 0, 0, 1}};
}

bool Invertible(const TransformationMatrix &matrix) {
    const double *m = matrix.m;
    // The margin also rejects matrices that are nearly flat, and a NaN determinant compares false.
    return std::fabs(m[0] * m[4] - m[1] * m[3]) > 1e-12;
}

// Restates a correction meant for after the orientation as one to apply before it: orientation
// times this result equals calibration times orientation, provided the orientation can be
// inverted.
TransformationMatrix InPanelFrame(const TransformationMatrix &calibration,
                                  const TransformationMatrix &orientation) {
    return Multiply(Inverse(orientation), Multiply(calibration, orientation));
}

void OrientationName(unsigned rotation, char *text, unsigned size) {
    const char *turn = "normal";
    switch (rotation & 0xf) {
    case RR_Rotate_90:
        turn = "left";
        break;
    case RR_Rotate_180:
        turn = "inverted";
        break;
    case RR_Rotate_270:
        turn = "right";
        break;
    default:
        break;
    }
    const char *mirror = "";
    switch (rotation & (RR_Reflect_X | RR_Reflect_Y)) {
    case RR_Reflect_X:
        mirror = ", reflected in x";
        break;
    case RR_Reflect_Y:
        mirror = ", reflected in y";
        break;
    case RR_Reflect_X | RR_Reflect_Y:
        mirror = ", reflected in x and y";
        break;
    default:
        break;
    }
    // The longest text, "inverted, reflected in x and y", needs 31 bytes with its terminator; a
    // smaller buffer gets it cut short.
    std::snprintf(text, size, "%s%s", turn, mirror);
}
