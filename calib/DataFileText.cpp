#include "DataFileText.h"

#include <cctype>
#include <climits>

namespace {

// One integer as %d reads it: leading whitespace, an optional sign, digits.
// Leading zeros may be many, so the digits are not kept, only the value. A
// value that does not fit ends the reading: the whole file is then refused.
bool ReadInt(std::FILE *file, int &value) {
    int c;
    do
        c = std::getc(file);
    while (c != EOF && std::isspace(c));

    bool negative = c == '-';
    if (c == '-' || c == '+')
        c = std::getc(file);
    if (c == EOF || !std::isdigit(c))
        return false;

    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; c != EOF && std::isdigit(c); c = std::getc(file)) {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return false;
    }
    if (c != EOF)
        std::ungetc(c, file);
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

} // namespace

std::optional<CalibData> ParseCalibData(std::FILE *file) {
    CalibData values{};
    for (int &value : values)
        if (!ReadInt(file, value))
            return std::nullopt;
    return values;
}

std::size_t FormatCalibData(const CalibrationRange &range, char (&text)[CalibTextSize]) {
    int length = std::snprintf(text, sizeof text, "%d %d %d %d %d", range.minx, range.maxx,
                               range.miny, range.maxy, 1);
    return static_cast<std::size_t>(length);
}
