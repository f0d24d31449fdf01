#include "MapFileText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool Space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

std::optional<MapNumbers> ParseMapText(const char *text, std::size_t length) {
    // strtod reads past what it is given where nothing ends the text.
    char copy[MapTextSize * 4];
    if (length >= sizeof copy || std::memchr(text, '\0', length))
        return std::nullopt;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    MapNumbers numbers{};
    const char *at = copy;
    for (double &number : numbers) {
        while (Space(*at))
            ++at;
        // Numbers as printf writes them, not hexadecimal or named ones.
        if (!std::strchr("+-.0123456789", *at) || !*at)
            return std::nullopt;
        char *end;
        errno = 0;
        number = std::strtod(at, &end);
        if (end == at || errno || !std::isfinite(number) || (*end && !Space(*end)) ||
            std::strspn(at, "+-.0123456789eE") != static_cast<std::size_t>(end - at))
            return std::nullopt;
        at = end;
    }
    while (Space(*at))
        ++at;
    if (*at)
        return std::nullopt;
    return numbers;
}

std::size_t FormatMapText(const MapNumbers &n, char (&text)[MapTextSize]) {
    // Nine digits: as much as the X server's matrix, in single precision,
    // keeps of each.
    const int length = std::snprintf(text, sizeof text, "%.9g %.9g %.9g %.9g %.9g %.9g\n", n[0],
                                     n[1], n[2], n[3], n[4], n[5]);
    return length > 0 && static_cast<std::size_t>(length) < sizeof text
               ? static_cast<std::size_t>(length)
               : 0;
}

bool MapTooFar(const MapNumbers &n) {
    const double area = std::fabs(n[0] * n[4] - n[1] * n[3]);
    if (!(area > 1.0 / 64) || !(area < 64))
        return true;
    // Where the area's centre goes.
    const double x = n[0] * 0.5 + n[1] * 0.5 + n[2], y = n[3] * 0.5 + n[4] * 0.5 + n[5];
    return !(std::fabs(x - 0.5) < 8) || !(std::fabs(y - 0.5) < 8);
}
