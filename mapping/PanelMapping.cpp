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
        if (std::fabs(device.matrix[i] - wanted) > 1e-6f * scale)
            return false;
    }
    return true;
}
