#pragma once

#include "CompositorSettings.h"
#include "udev/KernelPanels.h"

#include <cstddef>

// The calibration matrix the session's compositor gives the panel of its
// own, asked as the session's user knows it: six numbers, as libinput takes
// them. Each is false where that compositor does not run here, or sets
// none. Runs no shell, and the programs it runs from the system's own
// folders only.

// sway: its input devices as swaymsg lists them through SWAYSOCK; the touch
// device of the panel's name, and the calibration matrix sway gives it.
bool SwaysMatrix(const KernelPanel &panel, double (&matrix)[6]);

// KWin: its input device's calibration matrix and libinput's default, over
// the session's D-Bus, as busctl reads them, for the panel as it is plugged
// in now; false where the session is no KDE one.
bool KWinsMatrices(const KernelPanel &panel, double (&own)[6], double (&byDefault)[6]);

// KWin's interface of an input device.
constexpr const char *KWinDeviceInterface = "org.kde.KWin.InputDevice";
// KWin's D-Bus object for the panel as it is plugged in now (see PanelNow);
// false where it is not plugged in.
bool KWinObjectOfPanel(const KernelPanel &panel, char *object, std::size_t size);
// One of the matrix properties of that object ("calibrationMatrix",
// "defaultCalibrationMatrix"), and the form the running KWin holds it in;
// false where KWin does not answer with one.
bool KWinMatrixProperty(const char *object, const char *property, double (&matrix)[6],
                        KWinMatrixForm *form);

// labwc (Raspberry Pi OS): rc.xml's <libinput> section, the user's
// (XDG_CONFIG_HOME, else ~/.config) or the system's; `path` the file read.
bool LabwcsMatrix(const KernelPanel &panel, double (&matrix)[6], char *path, std::size_t size);

// niri: the touch section of config.kdl's input, or of the file NIRI_CONFIG
// names; `path` the file read.
bool NirisMatrix(double (&matrix)[6], char *path, std::size_t size);
