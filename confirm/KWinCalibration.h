#pragma once

#include "udev/KernelPanels.h"

#include <cstddef>

// A calibration put where KWin applies it, as the session's user: the
// calibration matrix of KWin's input device, which takes effect at once,
// and the entry KWin keeps of it in the user's kcminputrc, which KWin
// applies over the udev rule's whenever the panel is added, at every start
// too. Never as root: the file is the user's. Runs no shell, and busctl from
// the system's own folders only.

// The entry KDE keeps of KWin's calibration matrix for `panel`, in the
// user's kcminputrc (its path into `path`), where there is one.
bool KWinSavedMatrix(const KernelPanel &panel, char *path, std::size_t pathSize, char *value,
                     std::size_t size);

// Puts libinput's six numbers `matrix` there for `panel`, as it is plugged
// in now: the property in the form the running KWin takes (16 doubles for
// KWin 5.27, a string for Plasma 6.3 and later), checked by reading it
// back, then the file's entry, written whole or not at all. What was there
// is kept for PutKWinCalibrationBack. False, with `said`, where KWin does
// not answer for the panel or anything fails: nothing then stays changed.
// Where it succeeds, `said` says whose settings were changed.
bool PutCalibrationInKWin(const KernelPanel &panel, const double (&matrix)[6], char *said,
                          std::size_t size);

// Puts back what PutCalibrationInKWin changed: the property, for the panel
// as it is plugged in now, and the file as it was, or, where something
// else has written it since, the entry as it was or its absence. True,
// with `said` empty, where nothing was changed; false, with `said`, where
// anything could not be put back.
bool PutKWinCalibrationBack(char *said, std::size_t size);

// The calibration put there is kept: nothing is to be put back any more.
void KeepKWinCalibration();
