#pragma once

#include <array>
#include <cstddef>
#include <optional>

// The file of a calibration of the whole map (ZeltMatrix, beside the
// calibration programs' data files): the six numbers a b c d e f of the
// affine matrix that takes a touch, as zelcal-apply places an uncalibrated
// panel on its area (turned with its monitor, in fractions of the area's
// width and height), to where it belongs there:
//   x' = a x + b y + c,   y' = d x + e y + f
// written on one line, separated by single spaces, with a line break after
// them. Read with any white space before, between and after them.
using MapNumbers = std::array<double, 6>;

// Room for six numbers as they are written, their spaces and line break.
constexpr std::size_t MapTextSize = 128;

// Empty unless the text holds six finite numbers and nothing after them but
// white space.
std::optional<MapNumbers> ParseMapText(const char *text, std::size_t length);

// The text of the file; its length.
std::size_t FormatMapText(const MapNumbers &numbers, char (&text)[MapTextSize]);

// Whether the map is too far from one a panel over its area can need: it
// folds the area onto a line or nearly (the area's picture under it a
// sixty-fourth of its size or less), blows it up more than sixty-four times,
// or moves it farther than eight times its size away. Such a map would send
// every touch to an edge, or off the screen.
bool MapTooFar(const MapNumbers &numbers);
