/*
 * Builds the normal equations of the least-squares fit from the readings used, and solves them
 * twice: with the targets' x on the right for the map's first row, then with their y for its
 * second. The matrix comes from the readings alone, so one matrix serves both rows. `map` is
 * written only once both solutions exist, and on false keeps what it held.
 */
#include "AffineFit.h"

#include <algorithm>
#include <cmath>

namespace {

// The solution of the 3 by 3 system a · x = b, by Cramer's rule; false
// where a is singular, relative to its size.
bool Solve(const double (&a)[3][3], const double (&b)[3], double (&x)[3]) {
    const auto det = [](const double(&m)[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double d = det(a);
    double scale = 0;
    for (const auto &row : a)
        for (double value : row)
            scale = std::max(scale, std::fabs(value));
    // The determinant sums products of three entries, so it is held against the cube of the
    // largest: entries ten times as large raise both sides a thousandfold, and the verdict stays.
    if (scale == 0 || std::fabs(d) <= 1e-12 * scale * scale * scale)
        return false;
    for (int column = 0; column < 3; ++column) {
        double m[3][3];
        // Cramer's rule: `b` stands in for the column of the unknown sought.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] = j == column ? b[i] : a[i][j];
        x[column] = det(m) / d;
    }
    return true;
}

} // namespace

bool FitAffine(const PlanePoint *readings, const PlanePoint *targets, int count, unsigned used,
               TransformationMatrix &map) {
    // Readings taken from their mean, so that raw units in the thousands
    // solve as well as fractions.
    double meanX = 0, meanY = 0;
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (used & (1u << i)) {
            meanX += readings[i].x;
            meanY += readings[i].y;
            ++n;
        }
    if (n < 3)
        return false;
    meanX /= n;
    meanY /= n;
    double normal[3][3] = {}, u[3] = {}, v[3] = {};
    for (int i = 0; i < count; ++i) {
        if (!(used & (1u << i)))
            continue;
        const double row[3] = {readings[i].x - meanX, readings[i].y - meanY, 1};
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k)
                normal[j][k] += row[j] * row[k];
            u[j] += row[j] * targets[i].x;
            v[j] += row[j] * targets[i].y;
        }
    }
    double a[3], d[3];
    if (!Solve(normal, u, a) || !Solve(normal, v, d))
        return false;
    // The solution holds for readings less their mean, so the shift goes into the constant: with
    // a[0] = 2, a[1] = 0, a[2] = 0.5 and meanX = 5 it is 0.5 - 10 = -9.5.
    map = {{a[0], a[1], a[2] - a[0] * meanX - a[1] * meanY, //
            d[0], d[1], d[2] - d[0] * meanX - d[1] * meanY, //
            0, 0, 1}};
    return true;
}
