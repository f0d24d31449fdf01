/*
 * Puts a panel's whole mapping together and compares it with what a device holds. PanelMatrix
 * builds the wanted matrix, ServerMatrixFor takes libinput's share out of it, and MappingInEffect
 * joins the two shares again. HoldsMatrix compares matrices number by number, LandsAlike by where
 * touches arrive.
 */
#include "PanelMapping.h"

#include "input/DeviceChoice.h"

#include <cmath>

TransformationMatrix PanelMatrix(const CalibrationPlace &place, unsigned rotation,
                                 const TransformationMatrix &calibration) {
    const ScreenArea &a = place.area;
    return ComposedMatrix(
        PlacementMatrix(a.x, a.y, a.width, a.height, place.screenWidth, place.screenHeight),
        calibration, OrientationMatrix(rotation));
}

int MeasuredPanel(const InputDevice *devices, int count, int recordedId) {
    // A negative id skips the search. A recorded id counts only while its device is still a panel;
    // otherwise the choice falls to ChooseDevice.
    for (int i = 0; recordedId >= 0 && i < count; ++i)
        if (devices[i].id == recordedId && devices[i].state == InputDevice::Panel)
            return i;
    DeviceChoice choice = ChooseDevice(devices, count, nullptr);
    return choice.kind == DeviceChoice::Chosen ? choice.index : -1;
}

bool HoldsMatrix(const InputDevice &device, const TransformationMatrix &matrix) {
    if (!device.hasMatrix)
        return false;
    // The same float zelcal-apply set, give or take the last bit of a
    // computation done elsewhere.
    for (int i = 0; i < 9; ++i) {
        const float wanted = static_cast<float>(matrix.m[i]);
        const float scale = std::fabs(wanted) > 1 ? std::fabs(wanted) : 1;
        // The tolerance grows with entries above 1 and stays at 1e-6 below, so that small offsets
        // are not held to an impossibly fine match.
        if (std::fabs(device.matrix[i] - wanted) > 1e-6f * scale)
            return false;
    }
    return true;
}

TransformationMatrix MatrixOfFloats(const float (&values)[9]) {
    TransformationMatrix matrix;
    for (int i = 0; i < 9; ++i)
        matrix.m[i] = values[i];
    return matrix;
}

bool HoldsIdentity(const float (&values)[9]) {
    const TransformationMatrix identity = IdentityMatrix();
    for (int i = 0; i < 9; ++i)
        if (values[i] != static_cast<float>(identity.m[i]))
            return false;
    return true;
}

TransformationMatrix MappingInEffect(const InputDevice &device) {
    const TransformationMatrix server =
        device.hasMatrix ? MatrixOfFloats(device.matrix) : IdentityMatrix();
    if (!device.hasLibinputMatrix)
        return server;
    // The right-hand factor acts first, so libinput's calibration belongs there.
    return Multiply(server, MatrixOfFloats(device.libinputMatrix));
}

std::optional<TransformationMatrix> ServerMatrixFor(const InputDevice &device,
                                                    const TransformationMatrix &total) {
    if (!device.hasLibinputMatrix)
        return total;
    const TransformationMatrix libinput = MatrixOfFloats(device.libinputMatrix);
    if (!Invertible(libinput))
        return std::nullopt;
    // MappingInEffect multiplies by libinput's matrix on the right again, which cancels this
    // inverse and leaves `total`.
    return Multiply(total, Inverse(libinput));
}

bool LandsAlike(const CalibrationPlace &place, const TransformationMatrix &assumed,
                const TransformationMatrix &actual) {
    if (!Invertible(assumed))
        return false;
    // Both are affine, and so is their difference: it is largest at a corner
    // of the area, whose readings the assumed mapping's inverse gives.
    const TransformationMatrix back = Inverse(assumed);
    const double W = place.screenWidth, H = place.screenHeight;
    const ScreenArea &a = place.area;
    // A float's last bit of a pixel is no difference a touch can show.
    const double onePixel = 1 + 1e-3;
    for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 of the corner picks the right edge and bit 1 the bottom one, so 0 to 3 visit all
        // four corners.
        const double x = (a.x + (corner & 1 ? a.width : 0)) / W;
        const double y = (a.y + (corner & 2 ? a.height : 0)) / H;
        const double *b = back.m;
        // The normalised panel reading that `assumed` sends to this corner; `actual` is then
        // applied to the same reading.
        const double s = b[0] * x + b[1] * y + b[2], t = b[3] * x + b[4] * y + b[5];
        const double *m = actual.m;
        const double landedX = m[0] * s + m[1] * t + m[2], landedY = m[3] * s + m[4] * t + m[5];
        // On a screen 1920 wide, a difference of 0.0005 is 0.96 pixels and passes, while 0.0006 is
        // 1.152 and fails.
        if (std::fabs(landedX - x) * W > onePixel || std::fabs(landedY - y) * H > onePixel)
            return false;
    }
    return true;
}
