#pragma once

// Under a Wayland compositor: the monitor the panel is calibrated on,
// recorded on Xwayland's root window for the calibration screen to take,
// before its first cross, and for the calibration programs there to
// calibrate on it too: the one --output names, or the first mapping where
// nothing is recorded. With several monitors and none primary, the screen
// has no other way to know it.
void RecordMonitorOnXwayland();
