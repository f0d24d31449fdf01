#include "DataFileText.h"

#include <cstdio>

std::optional<CalibData> ParseCalibData(std::istream &in) {
    // operator>> skips leading whitespace, takes a sign and fails on a value
    // that does not fit, which is exactly the reading the file format needs.
    CalibData values{};
    for (int &value : values)
        if (!(in >> value)) return std::nullopt;
    return values;
}

std::string FormatCalibData(const CalibrationRange &range) {
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d %d", range.minx, range.maxx, range.miny,
                  range.maxy, 1);
    return text;
}
