#pragma once

#include "CalibrationRange.h"

#include <array>
#include <istream>
#include <optional>
#include <string>

// The data file holds five whitespace-separated decimal integers: the
// calibration range and a flag. Anything after the fifth is ignored.
using CalibData = std::array<int, 5>;

// Empty unless the stream starts with five integers that all fit an int:
// anything less is treated as holding no calibration at all.
std::optional<CalibData> ParseCalibData(std::istream &in);

// The file written always carries the flag 1, single spaces, no line break.
std::string FormatCalibData(const CalibrationRange &range);
