#pragma once

#include "ApplyProblem.h"
#include "calib/DataFileText.h"
#include "calib/LinkFollowing.h"
#include "job/ApplyOptions.h"
#include "mapping/CalibrationMatrix.h"

#include <climits>

// The calibration to apply, in the area's normalised coordinates, and where
// it came from in a few words, for --verbose and the configuration's
// comment.
struct Calibration {
    TransformationMatrix matrix;
    char source[2 * PATH_MAX];
};

// Where the data file of `profile` is.
PathBuffer DataFilePathOf(const PanelProfile &profile);

// Where the settings file is, whose font the check takes too.
PathBuffer SettingsPathOf();

// The data file of the program asked for, whatever its flag, or none with
// --reset. A file that cannot be read, or whose range is too narrow for a
// panel that covers the screen, is a problem: nothing is applied.
bool ReadCalibration(const ApplyOptions &options, Calibration &calibration, ApplyProblem &problem);

// The calibration of data file contents `data` (none for no file) that
// `which` ("" for the data file itself, "the confirmed " ...) of `path`
// holds.
bool CalibrationOfData(const PanelProfile &profile, const std::optional<CalibData> &data,
                       const char *path, const char *which, Calibration &calibration,
                       ApplyProblem &problem);

// The same of a calibration of the whole map (none: the panel as it reads,
// uncalibrated).
bool CalibrationOfMap(const std::optional<MapNumbers> &map, const char *path, const char *which,
                      Calibration &calibration, ApplyProblem &problem);
