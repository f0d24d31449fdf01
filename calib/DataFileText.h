#pragma once

#include "CalibrationRange.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>

// The data file holds five whitespace-separated decimal integers: the
// calibration range and a flag. Anything after the fifth is ignored.
using CalibData = std::array<int, 5>;

// The calibration range of the first four values; the fifth is the flag.
inline CalibrationRange RangeOf(const CalibData &data) {
    return {data[0], data[1], data[2], data[3]};
}

// Empty unless the file starts with five integers that all fit an int:
// anything less is treated as holding no calibration at all. Reads the
// values as "%d %d %d %d %d" would, without its undefined overflow.
std::optional<CalibData> ParseCalibData(std::FILE *file);

// Room for five ints, four spaces and the terminator.
constexpr std::size_t CalibTextSize = 64;

// The file written always carries the flag 1, single spaces, no line break.
// Returns the length of the text.
std::size_t FormatCalibData(const CalibrationRange &range, char (&text)[CalibTextSize]);
