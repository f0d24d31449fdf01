#include "XorgConfigText.h"

#include <cstring>

void FormatMatrix(const TransformationMatrix &matrix, char (&text)[MatrixTextSize]) {
    std::size_t used = 0;
    for (int i = 0; i < 9; ++i)
        used += std::snprintf(text + used, sizeof text - used, i ? " %.9g" : "%.9g",
                              static_cast<double>(static_cast<float>(matrix.m[i])));
}

namespace {

bool QuotableName(const char *name) {
    if (!*name)
        return false;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(name); *c; ++c) {
        // Inside a quoted match string xorg.conf ends the string at a quote
        // or a line end, and reads a bar as "or". A tab is only a tab.
        if (*c == '"' || *c == '|' || *c == '\n' || *c == '\r')
            return false;
        // The file is often shown as it is written (tee): no control
        // character that could act on the terminal.
        if ((*c < 0x20 && *c != '\t') || *c == 0x7f)
            return false;
    }
    return true;
}

} // namespace

bool WriteXorgConfig(std::FILE *out, const char *deviceName, const char *source, const char *layout,
                     const TransformationMatrix &matrix, const char *libinput) {
    if (!QuotableName(deviceName))
        return false;
    char numbers[MatrixTextSize];
    FormatMatrix(matrix, numbers);
    std::fprintf(out,
                 "# Touch-panel calibration from %s, written by zelcal-apply.\n"
                 "# Made for %s: it holds while\n"
                 "# the monitors stay so; run zelcal-apply again after any change of layout.\n",
                 source, layout);
    if (libinput)
        std::fprintf(out,
                     "# It undoes libinput's own calibration of the panel (%s), which the\n"
                     "# driver applies first: run zelcal-apply again after that changes.\n",
                     libinput);
    std::fprintf(out,
                 "# For a panel the server adds itself (USB): this file as it is.\n"
                 "# For a panel in an InputDevice section of its own (serial): the\n"
                 "# Option line below, inside that section.\n"
                 "Section \"InputClass\"\n"
                 "\tIdentifier \"zelcal calibration of %s\"\n"
                 "\tMatchProduct \"%s\"\n"
                 "\tOption \"TransformationMatrix\" \"%s\"\n"
                 "EndSection\n",
                 deviceName, deviceName, numbers);
    return true;
}

namespace {

// The text of the first line of `text` that starts with `start`; false
// where there is none.
bool LineStarting(const char *text, std::size_t length, const char *start, const char *&line,
                  std::size_t &lineLength) {
    const std::size_t startLength = std::strlen(start);
    for (std::size_t at = 0; at < length;) {
        const void *stop = std::memchr(text + at, '\n', length - at);
        const std::size_t end = stop ? static_cast<const char *>(stop) - text : length;
        if (end - at >= startLength && std::memcmp(text + at, start, startLength) == 0) {
            line = text + at;
            lineLength = end - at;
            return true;
        }
        at = end + 1;
    }
    return false;
}

} // namespace

bool SameXorgConfigMatch(const char *a, std::size_t aLength, const char *b, std::size_t bLength) {
    const char *first, *second;
    std::size_t firstLength, secondLength;
    return LineStarting(a, aLength, "\tMatchProduct ", first, firstLength) &&
           LineStarting(b, bLength, "\tMatchProduct ", second, secondLength) &&
           firstLength == secondLength && std::memcmp(first, second, firstLength) == 0;
}
