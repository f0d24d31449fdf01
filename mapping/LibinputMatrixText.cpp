#include "LibinputMatrixText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Nine significant digits, as a float needs, in plain decimals.
constexpr int Digits = 9;
// Beyond this a matrix maps a reading far off any screen: no calibration.
constexpr double Largest = 1e9;

void FormatNumber(double value, char *text, std::size_t size) {
    if (std::fabs(value) < 1e-12) {
        std::snprintf(text, size, "0");
        return;
    }
    // The digits before the point, from the exponent printf finds: the
    // programs load no maths library.
    char scientific[32];
    std::snprintf(scientific, sizeof scientific, "%.*e", Digits - 1, value);
    const char *exponent = std::strchr(scientific, 'e');
    const int whole = (exponent ? std::atoi(exponent + 1) : 0) + 1;
    int decimals = Digits - whole;
    if (decimals < 0)
        decimals = 0;
    std::snprintf(text, size, "%.*f", decimals, value);
    // The zeros a fixed precision leaves at the end say nothing.
    if (std::strchr(text, '.')) {
        char *end = text + std::strlen(text) - 1;
        while (*end == '0')
            *end-- = '\0';
        if (*end == '.')
            *end = '\0';
    }
    if (std::strcmp(text, "-0") == 0)
        std::snprintf(text, size, "0");
}

} // namespace

bool ReadLibinputMatrix(const char *text, TransformationMatrix &matrix) {
    matrix = IdentityMatrix();
    const char *at = text;
    for (int i = 0; i < 6; ++i) {
        while (*at == ' ')
            ++at;
        const char *end = at;
        while (*end && *end != ' ')
            ++end;
        if (end == at)
            return false;
        for (const char *c = at; c < end; ++c)
            if (!std::strchr("0123456789+-.", *c))
                return false;
        char number[64];
        if (end - at >= static_cast<long>(sizeof number))
            return false;
        std::memcpy(number, at, end - at);
        number[end - at] = '\0';
        char *read;
        matrix.m[i] = std::strtod(number, &read);
        if (*read)
            return false;
        at = end;
    }
    while (*at == ' ')
        ++at;
    return *at == '\0';
}

bool FormatLibinputMatrix(const TransformationMatrix &matrix, char (&text)[LibinputMatrixSize]) {
    std::size_t used = 0;
    text[0] = '\0';
    for (int i = 0; i < 6; ++i) {
        if (!(std::fabs(matrix.m[i]) < Largest))
            return false;
        char number[LibinputMatrixSize / 6];
        FormatNumber(matrix.m[i], number, sizeof number);
        used += std::snprintf(text + used, sizeof text - used, i ? " %s" : "%s", number);
    }
    // Checked as libinput will read it, before anything is written.
    TransformationMatrix back;
    if (!ReadLibinputMatrix(text, back))
        return false;
    for (int i = 0; i < 6; ++i)
        if (std::fabs(back.m[i] - matrix.m[i]) >
            1e-8 * (std::fabs(matrix.m[i]) > 1 ? std::fabs(matrix.m[i]) : 1))
            return false;
    return true;
}
