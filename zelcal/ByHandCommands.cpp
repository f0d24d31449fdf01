/*
 * Writes one translated sentence of shell commands into the caller's buffer, cut to `size`. Its
 * pieces are built first and may be empty: the other programs with their panels' bits, and the sed
 * command; one of two formats then joins them around the program's name and data file. Nothing is
 * run here, and the only look at the system is whether the data file exists.
 */
#include "ByHandCommands.h"

#include "job/CalibrationSource.h"
#include "text/PrintableText.h"
#include "text/Translation.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <sys/stat.h>

namespace {

// "10-bit" for a range of 0 to 1023.
int BitsOf(const PanelProfile &profile) {
    // Counts halvings down to 1, so a range that is no power of two rounds up: a maximum of 1000
    // gives 1001, which takes 10 halvings, 10 bits.
    int bits = 0;
    for (double range = profile.PanelXmax + 1; range > 1; range /= 2)
        ++bits;
    return bits;
}

} // namespace

void ByHandCommands(const PanelProfile &profile, bool sure, const char *panel, bool udev,
                    char *text, std::size_t size) {
    const char *program = profile.programName;
    const PathBuffer data = DataFilePathOf(profile);
    char others[std::size(PanelProfiles) * (sizeof(PathBuffer) + 64)] = "";
    for (std::size_t i = 0; !sure && i < std::size(PanelProfiles); ++i) {
        if (PanelProfiles[i] == &profile)
            continue;
        const std::size_t used = std::strlen(others);
        std::snprintf(others + used, sizeof others - used, _("; a %d-bit panel takes %s and %s"),
                      BitsOf(*PanelProfiles[i]), PanelProfiles[i]->programName,
                      DataFilePathOf(*PanelProfiles[i]).text);
    }
    // The flag cleared only where there is a file to clear it in.
    struct stat info;
    // Carries its own closing "; ", so that left empty it drops out of both formats and the
    // program's name follows at once.
    char clear[sizeof data.text + 64] = "";
    if (stat(data.text, &info) == 0)
        std::snprintf(clear, sizeof clear, "sed -i --follow-symlinks 's/ 1$/ 0/' %s; ", data.text);
    const Printable name = PrintableText(panel);
    if (udev)
        std::snprintf(
            text, size,
            _("calibrate %s with %s (its data file %s%s) by hand, from a terminal in this "
              "session: xhost +si:localuser:root; then as root: zelcal-apply --udev %s; "
              "%s%s; zelcal-apply --udev %s; then xhost -si:localuser:root"),
            name.text, program, data.text, others, program, clear, program, program);
    else
        std::snprintf(
            text, size,
            _("calibrate %s with %s (its data file %s%s) by hand, from a terminal in this "
              "session: zelcal-apply %s; then as root: %s%s; zelcal-apply %s"),
            name.text, program, data.text, others, program, clear, program, program);
}
